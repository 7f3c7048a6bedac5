#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, then runs the
# unit and integration tests, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and every fuzz target for a bounded number of runs.
# The fuzz runs start from a fixed seed (ZEB_FUZZ_SEED, default 1), so the
# suite gives the same answer every time; ZEB_FUZZ_SEED=0 explores anew.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=ON -DZEB_DATA=ON -DZEB_TOOLS=ON -DZEB_WERROR=$werror >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEB_SANITIZE=ON -DZEB_DATA=OFF -DVELL_TEST_WAD="$PWD/build/bin/data.wad" -DZEB_WERROR=$werror >/dev/null
cmake --build build-asan -j"$jobs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEB_FUZZ=ON -DZEB_TESTS=OFF -DZEB_BENCH=OFF -DZEB_DATA=OFF -DZEB_TOOLS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"

echo "== fuzz targets (bounded runs)"
for f in build-fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=${f##*/fuzz_}
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  "$f" -runs="${ZEB_FUZZ_RUNS:-20000}" -seed="${ZEB_FUZZ_SEED:-1}" -max_len=65536 -print_final_stats=0 "$corpus" $seeds 2>"$corpus.log" \
    || { tail -n 60 "$corpus.log"; echo "fuzz target $name failed"; exit 1; }
  echo "fuzz $name: ok"
  rm -rf "$corpus" "$corpus.log"
done

echo "== sanitizer build"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 300
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
