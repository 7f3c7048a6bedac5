#!/bin/bash
# Screenshots of the title menu and a new game's board at three sizes: a
# 1280x720 window (bars beside the picture), full screen on a 1920x1080
# desktop and a 1600x1200 window (the art drawn at twice the design size,
# as drawn). The real game in Xvfb, with an empty home folder.
#
#   scripts/screenshots-sizes.sh [BIN_DIR] [OUT_DIR]
#
# Writes OUT_DIR/title-SIZE.png and OUT_DIR/game-SIZE.png for SIZE 1280x720,
# 1920x1080-full and 1600x1200 (default OUT_DIR docs/screenshots). Needs
# Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
out=${2:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots-sizes: $tool is not installed" >&2; exit 1; }
done

# shellcheck source=../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
work=""
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
    game_pid=""
    xvfb_stop
    [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

# name, Xvfb screen, vm.cnf's full-screen choice, game arguments
shoot() {
    local name=$1 screen=$2 full=$3
    shift 3
    work=$(mktemp -d)
    mkdir -p "$work/data/vell-castle"
    printf 'pref-hints=false\npref-fullscreen=%s\n' "$full" >"$work/data/vell-castle/vm.cnf"
    xvfb_start "$screen" || { echo "screenshots-sizes: Xvfb did not start" >&2; exit 1; }
    (cd "$bin" && HOME=$work XDG_DATA_HOME=$work/data SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        exec ./vell-castle --seed 5 "$@") >/dev/null 2>&1 &
    game_pid=$!
    local win shot
    win=$(timeout 60 xdotool search --sync --name '^Vell Castle$' | head -1)
    # In full screen the game draws in a window of its own over the whole
    # screen: take the screen.
    shot=$win
    [ "$full" = true ] && shot=root
    # The title menu: the splash ends at 4.2 s, the entrance takes a second.
    sleep 11
    import -window "$shot" "$out/title-$name.png"
    # New Game: the plaque at (200, 200) in world units, in the picture.
    local geo w h
    geo=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ { print $2 }')
    [ "$full" = true ] && geo=${screen%x*}
    w=${geo%x*}; h=${geo#*x}
    read -r x y < <(awk -v w="$w" -v h="$h" 'BEGIN {
        pw = w; ph = h
        if (w * 3 > h * 4) pw = int(h * 4 / 3 + 0.5); else ph = int(w * 3 / 4 + 0.5)
        printf "%d %d\n", int((w - pw) / 2) + 200 * pw / 800, int((h - ph) / 2) + 200 * ph / 600 }')
    if [ "$full" = true ]; then xdotool mousemove "$x" "$y"; else xdotool mousemove --window "$win" "$x" "$y"; fi
    sleep 0.3
    xdotool click 1
    sleep 3
    import -window "$shot" "$out/game-$name.png"
    echo "screenshots-sizes: $out/title-$name.png $out/game-$name.png"
    cleanup
    work=""
}

shoot 1280x720 1920x1200x24 false -w -geom 1280x720
shoot 1920x1080-full 1920x1080x24 true -f
shoot 1600x1200 1920x1200x24 false -w -geom 1600x1200
