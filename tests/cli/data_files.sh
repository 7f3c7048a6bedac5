#!/usr/bin/env bash
# data.wad: every image, sound and music file that a movie names (-f) is in
# the archive, so that loading a movie can never stop the game with a
# missing file; and the check itself notices a wrong name.
# Usage: data_files.sh BIN_DIR      (BIN_DIR holds zeb-wad and data.wad)
set -euo pipefail
bin="$1"
[ -f "$bin/data.wad" ] || { echo "skip: no data.wad in $bin (the sanitizer and fuzz builds have none)"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Prints "FILE: NAME" for each file NAME named by a movie file of the archive
# in $1 that the archive does not hold.
missing() {
    local wad=$1
    "$bin/zeb-wad" list "$wad" >"$work/entries"
    grep '^mvs/.*\.vud$' "$work/entries" | while read -r vud; do
        "$bin/zeb-wad" cat "$wad" "$vud" >"$work/movie"
        python3 - "$vud" "$work/movie" "$work/entries" <<'PY'
import re, sys
vud, text, entries = sys.argv[1], open(sys.argv[2], encoding="latin-1").read(), sys.argv[3]
have = set(open(entries).read().split("\n"))
# Comments and quoted texts hold no file names.
text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
text = re.sub(r"//[^\n]*", " ", text)
for name in re.findall(r"(?:^|\s)-f(?:ile)?\s+([^\s{}()]+)", text):
    if name not in have:
        print("%s: %s" % (vud, name))
PY
    done
}

out=$(missing "$bin/data.wad")
[ -z "$out" ] || fail "movies name files the archive does not hold:
$out"

# The check finds a wrong name: an archive with one movie naming a file that
# is not there.
mkdir -p "$work/root/mvs" "$work/root/img"
printf 'display a { -f img/here.png }\n/* -f img/not-this.png */\ndisplay b { -file img/gone.png }\n' \
    >"$work/root/mvs/t.vud"
: >"$work/root/img/here.png"
"$bin/zeb-wad" pack "$work/t.wad" "$work/root" >/dev/null
out=$(missing "$work/t.wad")
[ "$out" = "mvs/t.vud: img/gone.png" ] || fail "a missing file went unnoticed: '$out'"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "data_files: all checks passed"
