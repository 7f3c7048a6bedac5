#!/usr/bin/env bash
# Processor use of the real game in a virtual X display (Xvfb), read from
# /proc/PID/stat (user plus system time of every thread) over a fixed window:
#
#   busy      the studio splash while its blocks tumble (window of BUSY_S s,
#             default 2.5, from 1.5 s after the window opens)
#   menu      the title menu, nobody touching it (IDLE_S s, default 20)
#   play      the game screen idle after a click on New Game (IDLE_S s)
#   word      the game screen busy with a word: TRINITIES, nine letters of
#             the first board of seed 5, clicked and submitted, over the
#             WORD_S s (default 1.5) after Enter: cracks, crumbles, the
#             rising score, the refill falling and the counter rolling
#   latency   a press on the New Game button to the first redraw of the
#             button (its pressed face), as the X server reports it
#             (scripts/click-latency.py, LATENCY_TRIES presses, default 10)
#
#   scripts/measure-idle-cpu.sh [BIN_DIR] [GAME_ARGS...]
#
# BIN_DIR holds vell-castle and data.wad (default: build/bin). Figures are
# percentages of one core. Needs Xvfb, xdotool, xdpyinfo, ImageMagick and
# python3-xlib.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
shift || true
game_args=("$@")
idle_s=${IDLE_S:-20}
busy_s=${BUSY_S:-2.5}
word_s=${WORD_S:-1.5}
tries=${LATENCY_TRIES:-10}

for tool in Xvfb xdotool xdpyinfo import convert; do
    command -v "$tool" >/dev/null || { echo "measure-idle-cpu: $tool is not installed" >&2; exit 1; }
done
/usr/bin/python3 -c 'import Xlib.ext.damage' 2>/dev/null ||
    { echo "measure-idle-cpu: python3-xlib is not installed" >&2; exit 1; }
[ -x "$bin/vell-castle" ] && [ -f "$bin/data.wad" ] || {
    echo "measure-idle-cpu: $bin needs vell-castle and data.wad (build first)" >&2
    exit 1
}

# shellcheck source=../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
work=$(mktemp -d)
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
xvfb_start 800x600x24 || { echo "measure-idle-cpu: Xvfb did not start" >&2; exit 1; }

hz=$(getconf CLK_TCK)
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# percent PID SECONDS: processor use of PID over the next SECONDS, in % of a core.
percent() {
    local before after t0 t1
    before=$(cpu_ticks "$1"); t0=$(now_ms)
    sleep "$2"
    after=$(cpu_ticks "$1"); t1=$(now_ms)
    awk -v d=$((after - before)) -v hz="$hz" -v ms=$((t1 - t0)) 'BEGIN { printf "%.1f", 100 * d / hz / (ms / 1000) }'
}
# The game's own files: no context help over the board, whose clicks it
# would take.
mkdir -p "$work/share/vell-castle"
printf 'pref-hints=false\n' >"$work/share/vell-castle/vm.cnf"
start_game() {
    (cd "$bin" && HOME=$work XDG_DATA_HOME=$work/share SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        exec ./vell-castle -w -geom 800x600 --seed 5 "${game_args[@]}") >/dev/null 2>>"$work/stderr" &
    game_pid=$!
    timeout 60 xdotool search --sync --name '^Vell Castle$' >/dev/null ||
        { echo "measure-idle-cpu: no game window" >&2; cat "$work/stderr" >&2; exit 1; }
}
# The title menu shows its sky at the top (the splash is black there).
await_menu() {
    local sky
    for _ in $(seq 100); do
        import -window root "$work/shot.png" 2>/dev/null &&
            sky=$(convert "$work/shot.png" -crop 800x20+0+0 -format '%[fx:mean]' info:) &&
            awk -v s="$sky" 'BEGIN { exit !(s > 0.15) }' && { sleep 1.5; return 0; }
        sleep 0.3
    done
    echo "measure-idle-cpu: the title menu did not appear" >&2
    exit 1
}
stop_game() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

# Pointer away from every button.
xdotool mousemove 780 20

start_game
sleep 1.5
busy=$(percent "$game_pid" "$busy_s")
await_menu
menu=$(percent "$game_pid" "$idle_s")
# New Game: the plaque centred on (200, 200); then the pointer rests aside.
xdotool mousemove 200 200 sleep 0.2 mousedown 1 sleep 0.15 mouseup 1 sleep 0.2 mousemove 780 20
sleep 3
play=$(percent "$game_pid" "$idle_s")
# TRINITIES: the cells' centres are 39 pixels apart from (75, 123).
for cell in "0 4" "0 3" "1 2" "1 3" "0 2" "1 1" "2 0" "3 1" "4 1"; do
    set -- $cell
    xdotool mousemove $((75 + 39 * $1)) $((123 + 39 * $2)) sleep 0.1 click 1 sleep 0.15
done
xdotool mousemove 780 20 key Return
word=$(percent "$game_pid" "$word_s")
# WORD_SHOT=FILE keeps a picture of the word crumbling, to see it was played.
[ -n "${WORD_SHOT:-}" ] && import -window root "$WORD_SHOT"
stop_game

# The game quit in play wrote a saved game, whose question would greet the
# next start.
rm -f "$work/share/vell-castle/vm.save"

# Latency: presses on New Game in the title menu, each timed to the first
# redraw of the button (its pressed face); the pointer leaves before the
# release, so nothing is clicked.
start_game
await_menu
/usr/bin/python3 "$root/scripts/click-latency.py" --name 'Vell Castle' --area 84 233 232 52 \
    --tries "$tries" >"$work/latency"
stop_game

echo "busy (splash, ${busy_s} s):      ${busy}% of a core"
echo "menu idle (${idle_s} s):         ${menu}% of a core"
echo "game screen idle (${idle_s} s):  ${play}% of a core"
echo "a word crumbling (${word_s} s):  ${word}% of a core"
echo "press to pressed face:      $(tr '\n' ' ' <"$work/latency")"
