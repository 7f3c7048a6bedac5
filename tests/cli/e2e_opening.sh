#!/bin/bash
# End to end: the real vell-castle in a virtual X display shows the studio
# splash and then the title menu (neither screenshot blank), and a click on
# Quit ends the game with status 0.
#
#   tests/cli/e2e_opening.sh BIN_DIR      (BIN_DIR holds vell-castle, data.wad)
set -uo pipefail

bin=${1:?usage: e2e_opening.sh BIN_DIR}
skip() { echo "e2e_opening: SKIPPED: $*"; exit 0; }
fail() { echo "e2e_opening: FAIL: $*" >&2; exit 1; }

[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
[ -x "$bin/vell-castle" ] || skip "no vell-castle in $bin"
for tool in Xvfb xdotool xdpyinfo import identify; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
bin=$(cd "$bin" && pwd)

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
xvfb_session

xvfb_start 800x600x24 || fail "Xvfb did not start"

(cd "$bin" && HOME=$work SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec ./vell-castle -w -geom 800x600) 2>"$work/stderr" &
game_pid=$!
timeout 60 xdotool search --sync --name '^Vell Castle$' >/dev/null || fail "no game window"

# Screenshots are taken until the screen shows what is awaited, so a slow
# start does not fail the test. deviation: of the grey levels, 0..1 (0 for a
# blank screen); sky: mean level of the top 20 rows (black on the splash, the
# sky on the title menu).
measure() { identify -format "%[fx:standard_deviation] $(convert "$1" -crop 800x20+0+0 -format '%[fx:mean]' info:)" "$1"; }
await() {  # name test-on-"deviation sky" tries
    local name=$1 test=$2 tries=$3 m=""
    for _ in $(seq "$tries"); do
        if import -window root "$work/$name.png" 2>/dev/null; then
            m=$(measure "$work/$name.png")
            if awk -v d="${m% *}" -v s="${m#* }" "BEGIN { exit !($test) }"; then
                echo "e2e_opening: $name: deviation and sky $m"
                return 0
            fi
        fi
        sleep 0.3
    done
    fail "$name not seen (last deviation and sky: ${m:-none})"
}

await splash "d > 0.05 && s < 0.02" 40
await title-menu "d > 0.05 && s > 0.15" 60
sleep 1  # the buttons' entrance

# Quit: the plaque centred on (200, 485) in the title menu, pressed and
# released a moment apart as a hand does.
xdotool mousemove 200 485
sleep 0.3
xdotool mousedown 1
sleep 0.15
xdotool mouseup 1
status=""
for _ in $(seq 100); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        status=$?
        game_pid=""
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "the game did not end after Quit was clicked"
[ "$status" -eq 0 ] || fail "the game ended with status $status: $(cat "$work/stderr")"
echo "e2e_opening: Quit ended the game with status 0"
