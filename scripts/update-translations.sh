#!/usr/bin/env bash
# Gathers the windows' texts from ui/ and app/ into translations/*.ts (kept
# translations stay; texts no longer in the code are dropped). Translate the
# new entries, then build: lrelease compiles the .ts files into .qm.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
for ts in translations/*.ts; do
    "$lupdate" -I . -no-obsolete -locations none ui app -ts "$ts"
done
