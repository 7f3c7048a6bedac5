#!/bin/bash
# End to end: the same seed and the same moves give the same game in the
# real game (in a virtual X display), in vell-play and in the rules core
# alone. vell-play plays twelve random words from seed 5 and writes their record;
# vell-castle --seed 5 gets the same clicks in its window; after quitting the
# game from its menu (which saves the game), the saved game's block codes
# must equal vell-play's `codes`, the game's own record ("vm.record")
# replayed by vell-rules must give them too, and both records must hold the
# same words.
#
#   tests/cli/e2e_record.sh BIN_DIR      (BIN_DIR holds vell-castle, vell-play, vell-rules, vell-save, data.wad)
set -uo pipefail

bin=${1:?usage: e2e_record.sh BIN_DIR}
skip() { echo "e2e_record: SKIPPED: $*"; exit 0; }
fail() { echo "e2e_record: FAIL: $*" >&2; exit 1; }

[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
for tool in vell-castle vell-play vell-rules vell-save; do
    [ -x "$bin/$tool" ] || skip "no $tool in $bin"
done
for tool in Xvfb xdotool xdpyinfo import compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
bin=$(cd "$bin" && pwd)

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
xvfb_session

mkdir -p "$work/data/vell-castle" "$work/play/vell-castle"
printf 'pref-hints=false\npref-fullscreen=false\n' > "$work/data/vell-castle/vm.cnf"
cp "$work/data/vell-castle/vm.cnf" "$work/play/vell-castle/vm.cnf"

# Block codes as "code C R HEX" lines from the rows vell-play and vell-rules print.
as_code_lines() { awk '{ for (c = 1; c <= NF; c++) printf "code %d %d %s\n", c - 1, NR - 1, $c }'; }

printf 'new\nshot %s\nsettle\nautoplay 12 random\nrecord %s\ncodes\n' "$work/play.png" "$work/play.record" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/play" --seed 5 >"$work/play.out" || fail "vell-play failed"
tail -n 10 "$work/play.out" | as_code_lines >"$work/play.codes"
[ "$(wc -l <"$work/play.codes")" = 100 ] || fail "vell-play printed no codes"
[ "$(grep -c '^word ' "$work/play.record")" = 12 ] || fail "the record does not hold twelve words"

xvfb_start 800x600x24 || fail "Xvfb did not start"
xvfb_game --seed 5 || fail "no game window"

# The title menu, then New Game (as e2e_seed.sh does).
xvfb_wait_title || true
sleep 1.5
xvfb_new_game_like "$work/play.png" || fail "the game's first board is not vell-play's"

# The record's words, clicked cell by cell (cell centres: 75 + 39 c, 123 + 39 r),
# then Enter. The game writes its record when a word's falls end: the next
# word waits for that, and for the score counter to roll up.
record="$work/data/vell-castle/vm.record"
n=0
while read -r _ cells; do
    n=$((n + 1))
    for cell in $cells; do
        case $cell in [0-9][0-9]) ;; *) continue ;; esac
        c=${cell:0:1} r=${cell:1:1}
        xdotool mousemove $((75 + 39 * c)) $((123 + 39 * r)) click 1 2>/dev/null
        sleep 0.15
    done
    xdotool key Return 2>/dev/null
    for _ in $(seq 120); do
        [ "$(grep -c '^word ' "$record" 2>/dev/null)" = "$n" ] && break
        sleep 0.25
    done
    [ "$(grep -c '^word ' "$record" 2>/dev/null)" = "$n" ] || fail "word $n ($cells) was not played"
    sleep 2
done < <(grep '^word ' "$work/play.record")

# Escape opens the in-game menu; Escape there goes back to the game; in the
# menu again, its Quit plaque quits, which saves the game.
xdotool key Escape 2>/dev/null
sleep 2
xdotool key Escape 2>/dev/null
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "Escape in the in-game menu ended the game"
xdotool key Escape 2>/dev/null
sleep 2
xdotool mousemove 230 408 2>/dev/null
sleep 0.3
xdotool click 1 2>/dev/null
for _ in $(seq 40); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.25
done
wait "$game_pid" 2>/dev/null
game_pid=""
save="$work/data/vell-castle/vm.save"
[ -f "$save" ] || fail "no saved game after quitting"
[ -f "$record" ] || fail "no vm.record beside the saved game"
"$bin/vell-save" dump "$save" | grep '^code ' | sort >"$work/game.codes"
sort "$work/play.codes" >"$work/play.sorted"
# The game's own record replayed by the rules gives the saved board.
"$bin/vell-rules" --wad "$bin/data.wad" codes "$record" | as_code_lines | sort >"$work/core.codes"
diff -q "$work/core.codes" "$work/game.codes" >/dev/null ||
    fail "the game's record replayed by the rules gives other codes than its saved game: $(diff "$work/core.codes" "$work/game.codes" | head -4 | tr '\n' ' ')"
# vell-play's record replayed by the rules gives vell-play's board.
"$bin/vell-rules" --wad "$bin/data.wad" codes "$work/play.record" | as_code_lines | sort >"$work/core-play.codes"
diff -q "$work/core-play.codes" "$work/play.sorted" >/dev/null || fail "vell-play's record replayed by the rules gives other codes"
# The same twelve words were played.
[ "$(grep '^word ' "$record" | sed 's/ \(shown\|fall\|after\|open\|at\) .*//')" = \
  "$(grep '^word ' "$work/play.record" | sed 's/ \(shown\|fall\|after\|open\|at\) .*//')" ] || fail "the game's record holds other words than vell-play's"
# The same words give the same board. (The counter on display, which rolls a
# step per frame, decides when shields appear; random words keep these
# twelve below the first shield, so the frame rate cannot matter.)
diff -q "$work/game.codes" "$work/play.sorted" >/dev/null ||
    fail "the saved game's codes differ from vell-play's: $(diff "$work/game.codes" "$work/play.sorted" | head -4 | tr '\n' ' ')"
echo "e2e_record: the same twelve words give the same board in vell-castle, vell-play and the rules core"
