#!/usr/bin/env bash
# Long soak: vell-play autoplays WORDS words (default 100000) over as many
# games as it takes, with the game's invariants checked after every word
# (vell-play's soak command, docs/VELL-PLAY.md), and reports the resident
# memory every 1,000 words. It must stay flat (docs/PERFORMANCE.md).
#
#   scripts/soak-long.sh [WORDS] [best|random] [relaxed|action]
#
# Uses build/bin/vell-play and build/bin/data.wad (build them first, as
# ./test.sh or "cmake --build build --target vell-play data" does; set
# VELL_BIN to use another folder). The whole output goes to
# build/soak-long.log; the memory lines ("words W games G rss KB") also to
# the terminal. Runs for a while: about ten minutes per 100,000 words on the
# build machine. Exits with vell-play's status (1: an invariant broke; the
# reason is on standard error).
set -euo pipefail
cd "$(dirname "$0")/.."
words=${1:-100000}
pick=${2:-best}
mode=${3:-relaxed}
case "$words" in '' | *[!0-9]*) echo "usage: scripts/soak-long.sh [WORDS] [best|random] [relaxed|action]" >&2; exit 2 ;; esac
case "$pick" in best | random) ;; *) echo "soak-long: pick best or random" >&2; exit 2 ;; esac
case "$mode" in relaxed | action) ;; *) echo "soak-long: mode relaxed or action" >&2; exit 2 ;; esac
bin=${VELL_BIN:-build/bin}
[ -x "$bin/vell-play" ] && [ -f "$bin/data.wad" ] || { echo "soak-long: no vell-play and data.wad in $bin" >&2; exit 2; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/vell-castle"
printf 'pref-hints=false\npref-action=%s\n' "$([ "$mode" = action ] && echo true || echo false)" \
    > "$data/vell-castle/vm.cnf"
log=build/soak-long.log
mkdir -p build
printf 'new\nsoak %s words %s\n' "$words" "$pick" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$data" --seed "${SOAK_SEED:-1}" |
    tee "$log" | grep --line-buffered -E '^(words|soak|score) '
