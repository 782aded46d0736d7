#!/usr/bin/env bash
# Saves a picture of every dialog, shown with sample data on a virtual X
# display, into the folder given (default: build/screenshots).
set -euo pipefail
cd "$(dirname "$0")/.."

output="${1:-build/screenshots}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target dialog_screenshots >/dev/null
mkdir -p "$output"
QT_QPA_PLATFORM=xcb scripts/xvfb_display.py --screen 1280x1024x24 -- \
    build/tests/ui/dialog_screenshots "$output"
