#!/bin/bash
# End to end: "--seed N" deals the same first board in the real game (in a
# virtual X display, after its splash and title menu) as in vell-play. The
# board region of both frames must match pixel for pixel.
#
#   tests/cli/e2e_seed.sh BIN_DIR      (BIN_DIR holds vell-castle, vell-play, data.wad)
set -uo pipefail

bin=${1:?usage: e2e_seed.sh BIN_DIR}
skip() { echo "e2e_seed: SKIPPED: $*"; exit 0; }
fail() { echo "e2e_seed: FAIL: $*" >&2; exit 1; }

[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
[ -x "$bin/vell-castle" ] && [ -x "$bin/vell-play" ] || skip "no vell-castle or vell-play in $bin"
for tool in Xvfb xdotool xdpyinfo import compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
bin=$(cd "$bin" && pwd)

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
xvfb_session

# Both without context help, which would cover the board.
mkdir -p "$work/data/vell-castle" "$work/play/vell-castle"
printf 'pref-hints=false\npref-fullscreen=false\n' > "$work/data/vell-castle/vm.cnf"
cp "$work/data/vell-castle/vm.cnf" "$work/play/vell-castle/vm.cnf"

# The board as vell-play deals it.
printf 'new\nshot %s\n' "$work/play.png" |
    "$bin/vell-play" --wad "$bin/data.wad" --data-dir "$work/play" --seed 5 >/dev/null || fail "vell-play failed"

xvfb_start 800x600x24 || fail "Xvfb did not start"

(cd "$bin" && HOME=$work XDG_DATA_HOME=$work/data SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec ./vell-castle -w -geom 800x600 --seed 5) >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
timeout 60 xdotool search --sync --name '^Vell Castle$' >/dev/null || fail "no game window"

# Wait for the title menu (the splash takes a few seconds), click New Game,
# then compare the board region.
sky() { convert "$1" -crop 800x20+0+0 -format '%[fx:mean]' info: 2>/dev/null || echo 0; }
for _ in $(seq 60); do
    sleep 0.5
    import -window root "$work/menu.png" 2>/dev/null || continue
    awk -v s="$(sky "$work/menu.png")" 'BEGIN { exit !(s > 0.05) }' && break
done
sleep 1.5
for _ in $(seq 20); do
    # Over the button first, so that it takes the press as a click.
    xdotool mousemove 200 200 2>/dev/null
    sleep 0.3
    xdotool click 1 2>/dev/null
    sleep 1
    import -window root "$work/game.png" 2>/dev/null || continue
    diff=$(compare -metric AE -crop 392x392+55+103 "$work/game.png" "$work/play.png" null: 2>&1)
    if [ "${diff%% *}" = "0" ]; then
        echo "e2e_seed: the same board in vell-castle and vell-play"
        exit 0
    fi
done
cp "$work/game.png" /tmp/e2e_seed_game.png 2>/dev/null
fail "boards differ (last difference: $diff pixels; frame kept in /tmp/e2e_seed_game.png)"
