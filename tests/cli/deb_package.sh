#!/usr/bin/env bash
# The Debian packages: cpack builds the four packages of the build tree
# (vell-castle, vell-castle-data, vell-scored, zeb-tools); lintian finds no
# error and no warning in them; each holds its files, its man pages and its
# dependencies, and none holds vell-play; dpkg -x unpacks them all into one
# temporary root; the game started from there with --wad shows the title menu
# on a virtual X display; the service started from there with (a copy of) its
# configuration file answers; systemd checks the unit (verify, and the
# security rating must be OK or better) and makes the sysusers user.
# Without systemd-analyze the unit checks are skipped (a failure when
# CI=true), as is everything when a tool is missing.
# Usage: deb_package.sh BIN_DIR (the build's bin folder; the build is its parent)
set -uo pipefail
bin=${1:?usage: deb_package.sh BIN_DIR}
skip() { echo "deb_package: SKIPPED: $*"; exit 0; }
fail() { echo "deb_package: FAIL: $*" >&2; exit 1; }
# A missing tool skips the test, but not in CI, which installs them all.
missing() { if [ "${CI:-}" = "true" ]; then fail "$* (CI=true)"; else skip "$*"; fi; }

[ -f "$bin/data.wad" ] || skip "no data.wad in $bin (the sanitizer and fuzz builds have none)"
bin=$(cd "$bin" && pwd)
build=$(dirname "$bin")
[ -f "$build/CPackConfig.cmake" ] || skip "no CPack configuration in $build"
[ -x "$bin/vell-scored" ] || skip "no vell-scored in $bin"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian Xvfb xdotool xdpyinfo import convert identify; do
    command -v "$tool" >/dev/null || missing "$tool is not installed"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# shellcheck source=../support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh"
work=$(mktemp -d)
game_pid=""
service_pid=""
lintian_pid=""
stop() { if [ -n "$1" ]; then kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; fi; }
cleanup() {
    stop "$game_pid"
    stop "$service_pid"
    stop "$lintian_pid"
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

# --- the packages -----------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { tail -n 30 "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
declare -A deb=(
    [vell-castle]=$work/pkg/vell-castle_${version}_$arch.deb
    [vell-castle-data]=$work/pkg/vell-castle-data_${version}_all.deb
    [vell-scored]=$work/pkg/vell-scored_${version}_$arch.deb
    [zeb-tools]=$work/pkg/zeb-tools_${version}_$arch.deb
)
built=$(cd "$work/pkg" && ls ./*.deb | wc -l)
[ "$built" -eq 4 ] || fail "expected 4 packages, got: $(cd "$work/pkg" && ls ./*.deb)"
for p in "${!deb[@]}"; do
    [ -f "${deb[$p]}" ] || fail "no $(basename "${deb[$p]}")"
    [ "$(dpkg-deb -f "${deb[$p]}" Version)" = "$version" ] || fail "$p has another version than $version"
    dpkg-deb -f "${deb[$p]}" Maintainer | grep -Eq '<[^@ ]+@[^@ ]+>' || fail "$p: no maintainer address"
done
echo "deb_package: built version $version: $(cd "$work/pkg" && ls ./*.deb | sed 's#^\./##' | tr '\n' ' ')"

# lintian runs while the other checks go on; its answer is read at the end.
lintian --fail-on error,warning "${deb[@]}" >"$work/lintian.txt" 2>"$work/lintian.err" &
lintian_pid=$!

# What each package holds and needs.
contents() { dpkg-deb -c "${deb[$1]}" | awk '{ print $6 }' | sed 's#^\./#/#'; }
holds() {
    local p=$1
    shift
    local list
    list=$(contents "$p")
    for f in "$@"; do grep -qx "$f" <<<"$list" || fail "$p lacks $f"; done
}
holds vell-castle /usr/games/vell-castle /usr/share/man/man6/vell-castle.6.gz \
    /usr/share/applications/com.tumblygames.VellCastle.desktop \
    /usr/share/metainfo/com.tumblygames.VellCastle.metainfo.xml
holds vell-castle-data /usr/share/vell-castle/data.wad
holds vell-scored /usr/bin/vell-scored /usr/share/man/man1/vell-scored.1.gz /etc/vell-scored.conf \
    /usr/lib/systemd/system/vell-scored.service /usr/lib/sysusers.d/vell-scored.conf
for tool in zeb-wad zeb-movie zeb-view vell-words; do
    holds zeb-tools "/usr/bin/$tool" "/usr/share/man/man1/$tool.1.gz"
done
for p in "${!deb[@]}"; do
    holds "$p" "/usr/share/doc/$p/copyright" "/usr/share/doc/$p/changelog.gz"
    contents "$p" | grep -q 'vell-play' && fail "$p holds vell-play"
done
[ "$(contents vell-castle-data | grep -c '^/usr/share/vell-castle/')" -eq 2 ] || fail "vell-castle-data holds more than data.wad"
contents vell-castle | grep -q '^/usr/bin/.' && fail "vell-castle installs into /usr/bin"
[ "$(dpkg-deb -f "${deb[vell-castle-data]}" Architecture)" = all ] || fail "vell-castle-data is not Architecture: all"
for p in vell-castle vell-scored; do
    dpkg-deb -f "${deb[$p]}" Depends | grep -qF "vell-castle-data (= $version)" ||
        fail "$p does not depend on vell-castle-data (= $version)"
done
depends=$(dpkg-deb -f "${deb[vell-castle]}" Depends)
for lib in libc6 libstdc++6 libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 libsdl-gfx1.2 libpcre2-8 libx11-6; do
    grep -q "\b$lib" <<<"$depends" || fail "vell-castle's Depends lacks $lib: $depends"
done
dpkg-deb --ctrl-tarfile "${deb[vell-scored]}" | tar -xO ./conffiles | grep -qx /etc/vell-scored.conf ||
    fail "/etc/vell-scored.conf is not a conffile"

# --- everything unpacked into one root --------------------------------------
root=$work/root
for p in "${!deb[@]}"; do dpkg -x "${deb[$p]}" "$root" || fail "dpkg -x ${deb[$p]} failed"; done
cmp -s "$root/usr/share/vell-castle/data.wad" "$bin/data.wad" || fail "the packaged data.wad differs from the build's"
for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/com.tumblygames.VellCastle.png
    [ -f "$icon" ] || fail "no ${size}x$size icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "the ${size}x$size icon has another size"
done
zcat "$root/usr/share/doc/vell-castle/changelog.gz" | head -n 1 | grep -q "^vell-castle ($version) " ||
    fail "the changelog does not open with version $version"

# The game, started from a folder without data.wad, opens the archive --wad names.
xvfb_start 800x600x24 || fail "Xvfb did not start"
mkdir -p "$work/elsewhere" "$work/home"
(cd "$work/elsewhere" && HOME=$work/home XDG_DATA_HOME=$work/home SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec "$root/usr/games/vell-castle" -w -geom 800x600 --wad "$root/usr/share/vell-castle/data.wad") 2>"$work/stderr" &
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
stop "$game_pid"
game_pid=""

# The service with the shipped settings, moved into the unpacked root; the
# command line's --listen wins over the file's.
mkdir -p "$work/state"
sed -e "s#/usr/share/#$root/usr/share/#" -e "s#/var/lib/vell-scored/#$work/state/#" \
    "$root/etc/vell-scored.conf" >"$work/vell-scored.conf"
grep -q '^listen = 127.0.0.1:8470$' "$work/vell-scored.conf" || fail "the settings do not listen on 127.0.0.1:8470"
"$root/usr/bin/vell-scored" --config "$work/vell-scored.conf" --listen 127.0.0.1:0 >"$work/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/service.out" && break
    kill -0 "$service_pid" 2>/dev/null || fail "the service ended: $(cat "$work/service.out")"
    sleep 0.1
done
line=$(grep -m1 'listening on' "$work/service.out")
want="dictionary from $root/usr/share/vell-castle/data.wad)"
[[ $line == *"sqlite database, $want" ]] || fail "the service did not start with its settings: $line"
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' <<<"$line")
[ -n "$port" ] && [ "$port" != 8470 ] || fail "--listen did not win over the settings: $line"
[ -f "$work/state/vell-scores.db" ] || fail "no database in the state folder"
exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to the service"
printf 'GET /tnet/vell.cgi HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
status=$(timeout 10 head -n 1 <&3)
exec 3<&-
[[ $status == "HTTP/1.1 405"* ]] || fail "the service answered \"$status\" to a GET"
echo "deb_package: the unpacked service runs with its settings (port $port)"
stop "$service_pid"
service_pid=""

# --- the unit -----------------------------------------------------------------
check_unit() {
    if ! command -v systemd-analyze >/dev/null || ! [ -d /lib/systemd/system ]; then
        [ "${CI:-}" = "true" ] && fail "systemd-analyze is missing (CI=true)"
        echo "deb_package: SKIPPED the unit checks: no systemd-analyze"
        return
    fi
    # The host's units (targets, slices) beside the package's, in the root.
    mkdir -p "$root/lib/systemd"
    cp -r /lib/systemd/system "$root/lib/systemd/"
    if ! systemd-analyze verify --man=no --root="$root" vell-scored.service >"$work/verify.txt" 2>&1 ||
        [ -s "$work/verify.txt" ]; then
        cat "$work/verify.txt" >&2
        fail "systemd-analyze verify finds problems in the unit"
    fi
    rating=$(systemd-analyze security --offline=true --root="$root" vell-scored.service 2>&1 | grep 'Overall exposure level')
    grep -Eq ': [0-9.]+ (OK|SAFE)' <<<"$rating" || fail "the unit is rated worse than OK: $rating"
    systemd-sysusers --root="$root" "$root/usr/lib/sysusers.d/vell-scored.conf" >/dev/null 2>&1 ||
        fail "systemd-sysusers refuses the service's user"
    grep -Eq "^vell-scored:x:[0-9]+:[0-9]+:[^:]*:/var/lib/vell-scored:" "$root/etc/passwd" ||
        fail "sysusers made no vell-scored user: $(grep vell "$root/etc/passwd")"
    echo "deb_package: the unit passes systemd-analyze verify; ${rating#→ }"
}
check_unit

# --- lintian: not a single error or warning (informational notes are allowed)
wait "$lintian_pid"
lintian_rc=$?
lintian_pid=""
if [ $lintian_rc -ne 0 ] || [ -s "$work/lintian.txt" ]; then
    cat "$work/lintian.txt" "$work/lintian.err" >&2
    fail "lintian reports problems (status $lintian_rc)"
fi
echo "deb_package: lintian: no error, no warning"
