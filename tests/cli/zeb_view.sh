#!/usr/bin/env bash
# zeb-view: headless frames of a small archive written as PNG images, with the
# colours at known places; reports on standard output; usage and failures.
# Usage: zeb_view.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
fixtures=$(cd "$(dirname "$0")/../fixtures/view" && pwd)
support=$(cd "$(dirname "$0")/../support" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
expect_status() { # expected actual what
    [ "$1" = "$2" ] || fail "$3: exit status $2, expected $1"
}
# pixel FILE X Y -> "r,g,b"
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

"$bin/zeb-wad" pack view.wad "$fixtures"

# Two frames, asked out of order; the report of the movie on standard output.
status=0
"$bin/zeb-view" view.wad ViewTest --at 600 --at 50 --out 'frame-%d.png' >out.txt 2>err.txt || status=$?
expect_status 0 "$status" "two frames"
[ "$(cat out.txt)" = "view-report" ] || fail "reports printed: $(cat out.txt)"
[ ! -s err.txt ] || fail "unexpected messages: $(cat err.txt)"

# file x y expected-colour what
while read -r file x y colour what; do
    [ -f "$file" ] || { fail "$file missing"; continue; }
    got=$(pixel "$file" "$x" "$y")
    [ "$got" = "$colour" ] || fail "$file ($x, $y) $what: $got, expected $colour"
done <<'TABLE'
frame-50.png 10 10 255,0,0 red screen
frame-50.png 799 599 255,0,0 red to the corner
frame-50.png 100 100 0,0,255 image in front of the screen
frame-50.png 90 90 0,0,255 image top-left pixel
frame-50.png 109 109 0,0,255 image bottom-right pixel
frame-50.png 89 100 255,0,0 left of the image
frame-50.png 110 100 255,0,0 right of the image
frame-600.png 400 300 0,127,127 tween-colour half way
frame-600.png 300 250 0,127,127 box top-left pixel
frame-600.png 299 250 0,0,0 left of the box
frame-600.png 10 10 64,64,64 button idle face
frame-600.png 40 40 0,0,0 right of the button
frame-600.png 100 100 0,0,0 image gone
TABLE

# One frame to a plain name; the same frame twice is the same file.
"$bin/zeb-view" view.wad ViewTest --at 50 --out one.png >/dev/null || fail "one frame"
cmp -s one.png frame-50.png || fail "one.png differs from frame-50.png"
[ "$(head -c 8 one.png | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "PNG signature"

# Usage errors: status 2
for args in "" "view.wad" "view.wad ViewTest --at 5" "view.wad ViewTest --out x.png" \
    "view.wad ViewTest --at 5 --at 6 --out x.png" "view.wad ViewTest --at -5 --out x.png" \
    "view.wad ViewTest --at 5x --out x.png" "view.wad ViewTest extra --at 5 --out x.png"; do
    status=0
    # shellcheck disable=SC2086
    "$bin/zeb-view" $args >/dev/null 2>err.txt || status=$?
    expect_status 2 "$status" "zeb-view $args"
    grep -q '^usage: zeb-view' err.txt || fail "zeb-view $args: no usage text"
done

# Failures: status 1 with a message
status=0
"$bin/zeb-view" view.wad NoSuchMovie --at 5 --out x.png >/dev/null 2>err.txt || status=$?
expect_status 1 "$status" "missing movie"
grep -q 'no movie named NoSuchMovie' err.txt || fail "missing movie message: $(cat err.txt)"
status=0
"$bin/zeb-view" missing.wad ViewTest --at 5 --out x.png >/dev/null 2>err.txt || status=$?
expect_status 1 "$status" "missing archive"
grep -q 'cannot open archive missing.wad' err.txt || fail "missing archive message: $(cat err.txt)"
status=0
"$bin/zeb-view" view.wad ViewTest --at 5 --out no-such-dir/x.png >/dev/null 2>err.txt || status=$?
expect_status 1 "$status" "unwritable output"
[ ! -e x.png ] || fail "x.png written"

# In a window (when Xvfb and xdotool are here): the pointer clicks the corner
# button, its report is printed, Escape quits.
# shellcheck source=../support/xvfb.sh
command -v Xvfb >/dev/null && source "$support/xvfb.sh"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xdpyinfo >/dev/null &&
    { xvfb_start 1024x768x24 || { fail "Xvfb did not start"; false; }; }; then
    view=""
    cleanup_x() {
        if [ -n "$view" ]; then kill "$view" 2>/dev/null || true; fi
        xvfb_stop
        rm -rf "$work"
    }
    trap cleanup_x EXIT
    # Xlib keeps a few strings to the end of the process: not ours to free.
    echo 'leak:libX11.so' >lsan.supp
    LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        SDL_VIDEODRIVER=x11 "$bin/zeb-view" view.wad Corner >window.txt 2>&1 &
    view=$!
    wid=""
    for _ in $(seq 600); do
        wid=$(xdotool search --name '^zeb-view$' 2>/dev/null | head -1) && [ -n "$wid" ] && break
        kill -0 "$view" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$wid" ]; then
        fail "no zeb-view window appeared: $(cat window.txt)"
    else
        # Press and release apart, as a hand does (a press and release within
        # one millisecond can fall between two updates); an X server without
        # a window manager may also drop clicks while the window settles:
        # click until one is reported.
        xdotool windowfocus "$wid" 2>/dev/null || true
        for _ in $(seq 20); do
            xdotool mousemove 21 21
            sleep 0.2
            xdotool mousemove 20 20
            sleep 0.2
            xdotool mousedown 1
            sleep 0.1
            xdotool mouseup 1
            for _ in $(seq 5); do grep -q corner-clicked window.txt && break; sleep 0.1; done
            grep -q corner-clicked window.txt && break
        done
        grep -qx corner-clicked window.txt || fail "click not reported: $(cat window.txt)"
        xdotool key Escape
        status=0
        for _ in $(seq 50); do kill -0 "$view" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$view" 2>/dev/null; then
            fail "Escape did not end zeb-view"
        else
            wait "$view" || status=$?
            expect_status 0 "$status" "window quit by Escape"
            [ "$status" = 0 ] || cat window.txt
        fi
        view=""
    fi
else
    echo "zeb-view: no virtual display, window checks skipped"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "zeb-view: all checks passed"
