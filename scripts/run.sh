#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the toolbar from
# build/program with the bundled skin. With no TallyLamp.ini there yet, the
# program warns and runs on its defaults with an empty device list; copy
# build/program/sample/TallyLamp.ini beside the executable to try a list.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel --target tallylamp
exec build/program/tallylamp
