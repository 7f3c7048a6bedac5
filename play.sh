#!/usr/bin/env bash
# Builds everything (engine, tools, data.wad, game) and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
cd build-release/bin
exec ./vell-castle -w "$@"
