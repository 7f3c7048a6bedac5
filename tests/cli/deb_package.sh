#!/usr/bin/env bash
# The Debian package: cpack builds a .deb from the build tree; its
# dependencies name the runtime libraries; dpkg -x unpacks it into a
# temporary root holding the game, its archive, the tools, the desktop entry,
# the metainfo, the icons and the man pages; and the game started from there,
# in another working directory of a virtual X display, shows the title menu.
# Usage: deb_package.sh BIN_DIR (the build's bin folder; the build is its parent)
set -uo pipefail
bin=${1:?usage: deb_package.sh BIN_DIR}
skip() { echo "deb_package: SKIPPED: $*"; exit 0; }
fail() { echo "deb_package: FAIL: $*" >&2; exit 1; }

[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
bin=$(cd "$bin" && pwd)
build=$(dirname "$bin")
[ -f "$build/CPackConfig.cmake" ] || skip "no CPack configuration in $build"
for tool in cpack dpkg-deb dpkg-shlibdeps Xvfb xdotool xdpyinfo import convert identify; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
work=$(mktemp -d)
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { tail -n 30 "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "deb_package: built $(basename "$deb") ($(($(stat -c %s "$deb") / 1024)) KiB)"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 libsdl-gfx1.2 libpcre2-8 libx11-6; do
    grep -q "\b$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for f in usr/bin/vell-castle usr/bin/zeb-wad usr/bin/zeb-movie usr/bin/zeb-view usr/bin/vell-words \
    usr/share/vell-castle/data.wad usr/share/applications/com.tumblygames.VellCastle.desktop \
    usr/share/metainfo/com.tumblygames.VellCastle.metainfo.xml usr/share/man/man6/vell-castle.6; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
cmp -s "$root/usr/share/vell-castle/data.wad" "$bin/data.wad" || fail "the packaged data.wad differs from the build's"
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/com.tumblygames.VellCastle.png
    [ -f "$icon" ] || fail "no ${size}x$size icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "the ${size}x$size icon has another size"
done

# The unpacked game, started from a folder without data.wad, finds its own.
xvfb_start 800x600x24 || fail "Xvfb did not start"
mkdir -p "$work/elsewhere" "$work/home"
(cd "$work/elsewhere" && HOME=$work/home XDG_DATA_HOME=$work/home SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec "$root/usr/bin/vell-castle" -w -geom 800x600) 2>"$work/stderr" &
game_pid=$!
timeout 60 xdotool search --sync --name '^Vell Castle$' >/dev/null ||
    fail "no game window: $(head -c 500 "$work/stderr")"
# The title menu shows its sky at the top (the splash is black there).
sky=""
for _ in $(seq 150); do
    if import -window root "$work/shot.png" 2>/dev/null; then
        sky=$(convert "$work/shot.png" -crop 800x20+0+0 -format '%[fx:mean]' info:)
        awk -v s="$sky" 'BEGIN { exit !(s > 0.15) }' && break
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(head -c 500 "$work/stderr")"
    sleep 0.3
done
awk -v s="$sky" 'BEGIN { exit !(s > 0.15) }' || fail "the title menu did not appear (sky ${sky:-none})"
echo "deb_package: the unpacked game shows the title menu (sky $sky)"
