#!/usr/bin/env bash
# The files an installation adds to the desktop: the desktop entry passes
# desktop-file-validate, the AppStream metainfo passes appstreamcli validate,
# both name the same application and icon, the man pages format without
# warnings, and the service's documentation shows the shipped unit.
# Usage: desktop_files.sh BIN_DIR (the metainfo is the one the build made from
# its template, beside BIN_DIR; the other files are sources)
set -uo pipefail
dist=$(cd "$(dirname "$0")/../../dist" && pwd)
built=$(cd "${1:?usage: desktop_files.sh BIN_DIR}/.." && pwd)/dist
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null || { echo "desktop_files: SKIPPED: $tool is not installed"; exit 0; }
done

id=com.tumblygames.VellCastle
desktop=$dist/$id.desktop
metainfo=$built/$id.metainfo.xml
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qx "Exec=vell-castle" "$desktop" || fail "the desktop entry does not start vell-castle"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -Eq '<release version="[0-9.]+" date="[0-9]{4}-[0-9]{2}-[0-9]{2}"/>' "$metainfo" ||
    fail "the metainfo has no release entry"

for page in "$dist"/*.[16]; do
    err=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$err" ] || fail "$(basename "$page"): $err"
done
# Every option of the game's command line is in its page.
for option in -h --help -w -f -P -F -geom -grayscale -U -u --noaudio -A --seed --wad --daily; do
    pattern=" $(sed 's/-/\\\\-/g' <<<"$option")( |\"|\$)"
    grep -qE -- "$pattern" "$dist/vell-castle.6" || fail "vell-castle.6 does not describe $option"
done

# docs/SCORE-SERVICE.md shows the unit as shipped.
shown=$(sed -n '/^```ini$/,/^```$/p' "$dist/../docs/SCORE-SERVICE.md" | sed '1d;$d')
[ "$shown" = "$(cat "$dist/vell-scored.service")" ] || fail "docs/SCORE-SERVICE.md shows another unit than dist/vell-scored.service"

[ "$failures" -eq 0 ] || exit 1
echo "desktop_files: ok"
