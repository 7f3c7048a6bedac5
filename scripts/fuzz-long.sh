#!/usr/bin/env bash
# Long fuzzing: runs every fuzz target in turn for SECONDS each (default 300),
# then stops; on the first finding (crash, undefined behaviour, leak, an input
# slower than ZEB_FUZZ_TIMEOUT seconds or over 2 GB) it stops at once and
# prints the path of the input that shows it.
#
#   scripts/fuzz-long.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz-long.sh 60 movie_play
#
# Builds the fuzz tree build-fuzz/ as ./test.sh does. The corpus of each target
# grows from run to run under build-fuzz/fuzz-corpus/TARGET (seeded from
# fuzz/corpus/TARGET); findings go to build-fuzz/fuzz-findings/TARGET/ and logs
# to build-fuzz/fuzz-logs/. Run it before resolving an issue that touches a
# parser, a file format or the player (docs/FUZZING.md).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
[ $# -gt 0 ] && shift
case "$seconds" in '' | *[!0-9]*) echo "usage: scripts/fuzz-long.sh [SECONDS] [TARGET...]" >&2; exit 2 ;; esac
timeout_s=${ZEB_FUZZ_TIMEOUT:-10}
build=build-fuzz

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEB_FUZZ=ON -DZEB_TESTS=OFF -DZEB_BENCH=OFF -DZEB_DATA=OFF -DZEB_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do
    [ -x "$f" ] && targets+=("${f##*/fuzz_}")
  done
fi

mkdir -p "$build/fuzz-logs"
for name in "${targets[@]}"; do
  bin=$build/fuzz/fuzz_$name
  [ -x "$bin" ] || { echo "fuzz-long: no target $name" >&2; exit 2; }
  corpus=$build/fuzz-corpus/$name
  findings=$build/fuzz-findings/$name
  log=$build/fuzz-logs/$name.log
  mkdir -p "$corpus" "$findings"
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  echo "== $name: ${seconds}s (corpus $corpus)"
  status=0
  "$bin" -max_total_time="$seconds" -timeout="$timeout_s" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" $seeds >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    found=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error:|==[0-9]+== ERROR: libFuzzer)' "$log" | head -n 5 || true
    echo "fuzz-long: $name found a fault (exit status $status); log: $log"
    if [ -n "$found" ]; then
      echo "reproducer: $found"
      echo "replay with: $bin $found"
    fi
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$name: ok, ${runs:-?} inputs, corpus $(find "$corpus" -type f | wc -l) files"
done
echo "fuzz-long: every target ran ${seconds}s without a finding"
