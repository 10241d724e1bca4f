#!/usr/bin/env bash
# Builds the game and every test twice, normally and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them under an X server of their own. Exits non-zero
# when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVESKARIN_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"

# One server for the whole run, on a free display, ended with the run.
exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash tools/run-tests.sh "$jobs"
