#!/usr/bin/env bash
# Builds everything (engine, tools, data.wad, game) and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/bin
if [ -x ./vell-castle ]; then
  exec ./vell-castle -w "$@"
fi
echo "The game itself is not built yet; built so far:"
ls
