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
xvfb_game --seed 5 || fail "no game window"

# Wait for the title menu (the splash takes a few seconds), click New Game,
# then compare the board region.
xvfb_wait_title || true
sleep 1.5
if xvfb_new_game_like "$work/play.png"; then
    echo "e2e_seed: the same board in vell-castle and vell-play"
    exit 0
fi
cp "$work/game.png" /tmp/e2e_seed_game.png 2>/dev/null
fail "boards differ (last difference: $diff pixels; frame kept in /tmp/e2e_seed_game.png)"
