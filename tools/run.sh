#!/usr/bin/env bash
# Builds the game and starts it from the build tree, which holds the data tree it reads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKARIN_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target veskarin
cd build && exec ./veskarin
