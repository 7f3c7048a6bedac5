#!/bin/bash
# The daily castle through vell-play: two processes given the same day deal
# the same board whatever their --seed, another day deals another, the day's
# game is relaxed even for a player who prefers the action mode, and a day
# that does not exist is refused.
#
#   tests/cli/vell_daily.sh BIN_DIR [WAD]
set -uo pipefail

bin=${1:?usage: vell_daily.sh BIN_DIR [WAD]}
wad=${2:-${VELL_TEST_WAD:-$bin/data.wad}}
fail() { echo "vell_daily: FAIL: $*" >&2; exit 1; }
[ -f "$wad" ] || fail "no data archive at $wad"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/vell-castle"
printf 'pref-action=true\n' > "$work/data/vell-castle/vm.cnf"

deal() {  # DATE SEED: the day's line, the board and the mode
    printf 'daily --date %s\nsettle\nboard\nstate\n' "$1" |
        "$bin/vell-play" --wad "$wad" --seed "$2" --data-dir "$work/data" | grep -E '^(daily|[A-Z]{10}$|action )'
}
one=$(deal 2026-12-14 1) || fail "vell-play"
two=$(deal 2026-12-14 77) || fail "vell-play"
other=$(deal 2026-12-15 1) || fail "vell-play"
[ "$(echo "$one" | head -1)" = "daily 2026-12-14 number 1" ] || fail "the day's line: $(echo "$one" | head -1)"
[ "$(echo "$other" | head -1)" = "daily 2026-12-15 number 2" ] || fail "the next day's line: $(echo "$other" | head -1)"
[ "$(echo "$one" | grep -c '^[A-Z]\{10\}$')" = 10 ] || fail "no board: $one"
[ "$one" = "$two" ] || fail "the same day dealt two boards:\n$one\n---\n$two"
[ "$(echo "$one" | grep '^[A-Z]')" != "$(echo "$other" | grep '^[A-Z]')" ] || fail "two days dealt one board"
echo "$one" | grep -qx 'action 0' || fail "the daily castle is not relaxed: $one"
# A plain new game keeps the player's action mode.
printf 'new\nsettle\nstate\n' | "$bin/vell-play" --wad "$wad" --seed 1 --data-dir "$work/data" | grep -qx 'action 1' ||
    fail "a new game after the preference lost the action mode"
err=$(printf 'daily --date 2026-02-30\n' | "$bin/vell-play" --wad "$wad" --data-dir "$work/data" 2>&1 >/dev/null)
[ $? -ne 0 ] && [ "$err" = "line 1: daily: not a day (YYYY-MM-DD)" ] || fail "an impossible day: $err"
echo "vell_daily: ok"
