#!/bin/bash
# End to end: vell-castle --replay plays a record back in its window (in a
# virtual X display) and leaves the player's files alone. vell-play records
# eight words from seed 5; the game replays them into a folder that already
# holds a saved game, its record, high scores and statistics, says on
# standard output that it finished with vell-play's score, and after it is
# quit from its menu every one of those files is as it was (and no new one
# appeared). Then a record of a game saved and resumed on the way (a
# fixture) replays in the window as it does in vell-play.
#
#   tests/cli/e2e_replay.sh BIN_DIR      (BIN_DIR holds vell-castle, vell-play, data.wad)
set -uo pipefail

bin=${1:?usage: e2e_replay.sh BIN_DIR}
skip() { echo "e2e_replay: SKIPPED: $*"; exit 0; }
fail() { echo "e2e_replay: FAIL: $*" >&2; exit 1; }

[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
for tool in vell-castle vell-play; do
    [ -x "$bin/$tool" ] || skip "no $tool in $bin"
done
for tool in Xvfb xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
bin=$(cd "$bin" && pwd)

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
xvfb_session

# The record to replay, and the player's own files: a game of another seed
# saved by quitting (vm.save, vm.record), a finished game (highscores.cnf,
# stats.cnf).
mkdir -p "$work/play/vell-castle" "$work/data/vell-castle"
printf 'pref-hints=false\n' > "$work/play/vell-castle/vm.cnf"
printf 'pref-hints=false\npref-fullscreen=false\n' > "$work/data/vell-castle/vm.cnf"
printf 'new\nsettle\nautoplay 8 best\nsettle\nrecord %s\nstate\n' "$work/game.record" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/play" --seed 5 >"$work/play.out" || fail "vell-play failed"
score=$(sed -n 's/^score \([0-9]*\)$/\1/p' "$work/play.out")
[ -n "$score" ] || fail "vell-play printed no score"
printf 'new\nautoplay 100000 best\ncommand continue/game-over-dialog\nkey a\nkey return\nsettle\nautoplay 3 best\nsettle\nquit\n' |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/data" --seed 2 >/dev/null || fail "the player's game failed"
for f in vm.save vm.record highscores.cnf stats.cnf; do
    [ -f "$work/data/vell-castle/$f" ] || fail "the player's folder has no $f"
done
files() { (cd "$work/data/vell-castle" && ls -A | sort && md5sum -- *); }
files >"$work/before"

xvfb_start 800x600x24 || fail "Xvfb did not start"
xvfb_game --replay "$work/game.record" || fail "no game window"
for _ in $(seq 480); do
    grep -q '^replay: ' "$work/stdout" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the replay: $(cat "$work/stderr")"
    sleep 0.25
done
grep -q '^replay: ' "$work/stdout" || fail "the replay did not finish within 120 s"
grep -q "^replay: finished, score $score, words 8$" "$work/stdout" ||
    fail "the replay ended with '$(grep '^replay: ' "$work/stdout")', vell-play with score $score and 8 words"

# Escape opens the in-game menu; its Quit plaque quits (which saves a game
# that is not a replay).
xdotool key Escape 2>/dev/null
sleep 2
xdotool mousemove 230 408 2>/dev/null
sleep 0.3
xdotool click 1 2>/dev/null
for _ in $(seq 40); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit"
wait "$game_pid" 2>/dev/null
game_pid=""
files >"$work/after"
diff -q "$work/before" "$work/after" >/dev/null ||
    fail "the replay changed the player's files: $(diff "$work/before" "$work/after" | tr '\n' ' ')"

# A game saved and resumed on the way, its counter passing a castle and
# shield thresholds: the window's animations keep their own pace, the replay
# keeps the record's counter, and ends where vell-play's replay ends.
resumed="$(cd "$(dirname "$0")/../fixtures" && pwd)/resumed-game.record"
mkdir -p "$work/play2/vell-castle"
printf 'pref-hints=false\n' > "$work/play2/vell-castle/vm.cnf"
printf 'replay %s\nsettle\nstate\n' "$resumed" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/play2" >"$work/play2.out" || fail "vell-play's replay failed"
score2=$(sed -n 's/^score \([0-9]*\)$/\1/p' "$work/play2.out")
words2=$(sed -n 's/^words \([0-9]*\)$/\1/p' "$work/play2.out")
[ -n "$score2" ] && [ -n "$words2" ] || fail "vell-play's replay printed no score"
xvfb_game --replay "$resumed" || fail "no game window for the resumed game"
for _ in $(seq 480); do
    grep -q '^replay: ' "$work/stdout" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the replay: $(cat "$work/stderr")"
    sleep 0.25
done
grep -q "^replay: finished, score $score2, words $words2$" "$work/stdout" ||
    fail "the resumed game's replay ended with '$(grep '^replay: ' "$work/stdout")', vell-play's with score $score2 and $words2 words"
kill "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
game_pid=""

echo "e2e_replay: the records replayed in the window to scores $score and $score2; the player's files untouched"
