#!/bin/bash
# End to end: the real vell-castle in a resizable window under Xvfb. The
# first window fits the screen; then the window is resized (xdotool) to
# several sizes. At each the picture fills the window (no black frame: the
# backdrop beside or above the picture carries the scene's colours), and a
# click on a board cell's centre selects that cell. At 1600x1200 the title
# menu's edge sharpness (zeb-sharpness) reaches 90% of the title screen drawn
# directly at twice the design size by vell-art.
#
#   tests/cli/window_sizes.sh BIN_DIR   (vell-castle, vell-art, zeb-sharpness, data.wad)
set -u
bin=$(cd "$1" && pwd)
fail() {
    echo "window_sizes: $*" >&2
    [ -n "${work:-}" ] && cp "$work"/*.png /tmp/ 2>/dev/null && echo "window_sizes: screenshots kept in /tmp" >&2
    exit 1
}
skip() { echo "window_sizes: skipped: $*"; exit 0; }
[ -x "$bin/vell-castle" ] && [ -x "$bin/vell-art" ] && [ -x "$bin/zeb-sharpness" ] || skip "tools missing in $bin"
[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
xvfb_session

# The reference: the title screen drawn by the art tool at twice the size.
"$bin/vell-art" --scale 2 --preview "$work/ref" "$work/art2x" >/dev/null || fail "vell-art failed"

mkdir -p "$work/data/vell-castle"
printf 'pref-hints=false\npref-fullscreen=false\n' > "$work/data/vell-castle/vm.cnf"
xvfb_start 1920x1200x24 || fail "Xvfb did not start"
(cd "$bin" && HOME=$work XDG_DATA_HOME=$work/data SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec ./vell-castle --seed 5) >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
win=$(timeout 60 xdotool search --sync --name '^Vell Castle$' | head -1)
[ -n "$win" ] || fail "no game window"

size_of() { xdotool getwindowgeometry "$win" | awk '/Geometry/ { print $2 }'; }
shot() { import -window "$win" "$1" 2>/dev/null; }

# The first window: the world's shape at 85% of the screen's height.
sleep 1
[ "$(size_of)" = "1360x1020" ] || fail "first window is $(size_of), not 1360x1020"

# Where a world point lands in a window of w by h (the picture is the
# largest 4:3 rectangle, centred).
to_screen() {  # w h wx wy -> sx sy
    awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" 'BEGIN {
        pw = w; ph = h
        if (w * 3 > h * 4) pw = int(h * 4 / 3 + 0.5); else ph = int(w * 3 / 4 + 0.5)
        ox = int((w - pw) / 2); oy = int((h - ph) / 2)
        printf "%d %d", ox + x * pw / 800, oy + y * ph / 600 }'
}
resize() {
    xdotool windowsize "$win" "$1" "$2"
    for _ in $(seq 50); do
        [ "$(size_of)" = "$1x$2" ] && break
        sleep 0.1
    done
    [ "$(size_of)" = "$1x$2" ] || fail "window did not become $1x$2 (is $(size_of))"
    sleep 1  # images prepared again, a whole frame presented
}
# The picture fills the window: no black column or row along any edge. The
# screenshot is taken again for a few seconds until it does (the first frame
# after a resize may still be on its way).
filled() {  # file w h
    local edge m
    for edge in "2x$3+0+0" "2x$3+$(($2 - 2))+0" "${2}x2+0+0" "${2}x2+0+$(($3 - 2))"; do
        m=$(convert "$1" -crop "$edge" +repage -format '%[fx:mean]' info:)
        awk -v m="$m" 'BEGIN { exit !(m > 0.04) }' || { echo "black along the edge $edge (mean $m)"; return 1; }
    done
}
shot_filled() {  # file w h
    local why=""
    for _ in $(seq 20); do
        shot "$1" && why=$(filled "$1" "$2" "$3") && return 0
        sleep 0.5
    done
    fail "$2x$3: the picture does not fill the window: $why"
}

# The title menu (the sky shows at the picture's top).
for _ in $(seq 60); do
    sleep 0.5
    shot "$work/menu.png" || continue
    m=$(convert "$work/menu.png" -crop 200x20+580+0 +repage -format '%[fx:mean]' info:)
    awk -v m="$m" 'BEGIN { exit !(m > 0.05) }' && break
done
sleep 1.5

resize 1600 1200
shot_filled "$work/title-1600.png" 1600 1200
read -r _ s _ r _ ratio < <("$bin/zeb-sharpness" "$work/title-1600.png" "$work/ref/title-screen.png")
echo "window_sizes: 1600x1200 title menu: sharpness $s, reference $r, ratio $ratio"
awk -v q="$ratio" 'BEGIN { exit !(q >= 0.90) }' || fail "1600x1200 is blurred: sharpness ratio $ratio < 0.90"

# New Game (clicked until the title menu's sky is gone), then a cell per
# size down column 2.
read -r x y < <(to_screen 1600 1200 200 200)
for _ in $(seq 20); do
    xdotool mousemove --window "$win" "$x" "$y"; sleep 0.3; xdotool click 1
    sleep 1.5
    shot "$work/game.png" || continue
    compare -metric AE -fuzz 10% "$work/game.png" "$work/title-1600.png" null: 2>"$work/ae" || true
    awk -v ae="$(cut -d' ' -f1 "$work/ae")" 'BEGIN { exit !(ae > 400000) }' && break
done
row=2
for size in 1280x720 800x600 640x480 1024x768 1600x1200 1000x1000; do
    w=${size%x*}; h=${size#*x}
    resize "$w" "$h"
    shot_filled "$work/before.png" "$w" "$h"
    read -r x y < <(to_screen "$w" "$h" $((75 + 39 * 2)) $((123 + 39 * row)))
    xdotool mousemove --window "$win" "$x" "$y"; sleep 0.3; xdotool click 1
    sleep 0.8
    shot "$work/after.png" || fail "no screenshot"
    # The clicked cell's square changes (the selection); its left and right
    # neighbours stay (nearly) as they were.
    read -r cw _ < <(to_screen "$w" "$h" 38 0); read -r ox _ < <(to_screen "$w" "$h" 0 0)
    side=$((cw - ox))
    change() {  # cx cy (screen) -> RMSE 0..1
        compare -metric RMSE -crop "${side}x${side}+$(($1 - side / 2))+$(($2 - side / 2))" \
            "$work/before.png" "$work/after.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
    }
    read -r lx _ < <(to_screen "$w" "$h" $((75 + 39 * 1)) 0); read -r rx _ < <(to_screen "$w" "$h" $((75 + 39 * 3)) 0)
    c=$(change "$x" "$y"); l=$(change "$lx" "$y"); r=$(change "$rx" "$y")
    echo "window_sizes: $size: cell (2, $row) at ($x, $y) changed $c; neighbours $l, $r"
    awk -v c="$c" -v l="$l" -v r="$r" 'BEGIN { exit !(c > 0.04 && l < c / 3 && r < c / 3) }' ||
        fail "$size: the click at ($x, $y) did not select cell (2, $row)"
    row=$((row + 1))
done

# The size is remembered for the next start.
grep -qx 'pref-window-size=1000x1000' "$work/data/vell-castle/vm.cnf" || fail "vm.cnf does not keep the window size"
echo "window_sizes: the window's size is kept in vm.cnf"
