#!/usr/bin/env bash
# zeb-wad: pack, list and cat round trips, and damaged archives.
# Usage: zeb_wad.sh BIN_DIR
set -euo pipefail
wad="$1/zeb-wad"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"

failures=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if ! "$@"; then
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}
status_of() { # prints the exit status of a command, its output discarded
    local s=0
    "$@" >/dev/null 2>&1 || s=$?
    echo "$s"
}

# A folder with empty files, binary files, deep paths and names with spaces.
mkdir -p "$src/mvs" "$src/x/mvs" "$src/deep/er/and/deeper/still" "$src/with space"
printf 'movie a\n' >"$src/mvs/a.vud"
printf 'movie b\n' >"$src/x/mvs/b.vud"
printf 'backup\n' >"$src/mvs/a.vud.bak"
: >"$src/empty"
: >"$src/deep/er/and/deeper/still/empty too"
head -c 3001 /dev/urandom >"$src/with space/noise.bin"
printf '\0\0\0\377\n\r\0' >"$src/deep/er/nuls.bin"
printf 'Zed' >"$src/Z upper"

check "pack" "$wad" pack "$work/a.wad" "$src"
check "pack again" "$wad" pack "$work/b.wad" "$src"
check "packing twice gives the same bytes" cmp -s "$work/a.wad" "$work/b.wad"
check "no temporary file left behind" test "$(ls "$work")" = "$(printf 'a.wad\nb.wad\nsrc')"

# Entries come in byte order of their names, and every file comes back whole.
expected=$(cd "$src" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
check "list names every file in byte order" test "$("$wad" list "$work/a.wad")" = "$expected"
while IFS= read -r name; do
    check "cat $name" cmp -s <("$wad" cat "$work/a.wad" "$name") "$src/$name"
done <<<"$expected"

check "list with a regex" test "$("$wad" list "$work/a.wad" 'mvs/.+\.vud$')" = "$(printf 'mvs/a.vud\nx/mvs/b.vud')"
check "list with a bad regex exits 1" test "$(status_of "$wad" list "$work/a.wad" '(')" = 1
check "cat of a missing name exits 1" test "$(status_of "$wad" cat "$work/a.wad" 'mvs/none.vud')" = 1
check "missing archive exits 1" test "$(status_of "$wad" list "$work/none.wad")" = 1
for args in "" "pack" "pack $work/c.wad" "list" "cat $work/a.wad" "frobnicate x y" "list a b c"; do
    # shellcheck disable=SC2086
    check "bad arguments ($args) exit 2" test "$(status_of "$wad" $args)" = 2
done
check "pack of a missing folder exits 1" test "$(status_of "$wad" pack "$work/c.wad" "$work/none")" = 1
check "failed pack leaves nothing" test ! -e "$work/c.wad"

# Packing into the folder itself leaves the archive out of its own entries.
cp -r "$src" "$work/self"
check "pack into the packed folder" "$wad" pack "$work/self/self.wad" "$work/self"
check "... twice" "$wad" pack "$work/self/self.wad" "$work/self"
check "the archive holds no copy of itself" test "$("$wad" list "$work/self/self.wad")" = "$expected"

# A truncated archive lists the entries before the cut; random bytes do not crash.
size=$(stat -c %s "$work/a.wad")
head -c $((size - 5)) "$work/a.wad" >"$work/cut.wad"
check "truncated archive lists its whole entries" \
    test "$("$wad" list "$work/cut.wad")" = "$(head -n -1 <<<"$expected")"
for i in 1 2 3 4 5; do
    head -c $((i * 97)) /dev/urandom >"$work/noise.wad"
    s=$(status_of "$wad" list "$work/noise.wad")
    check "list of random bytes ($i) ends normally" test "$s" = 0
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "zeb-wad: all checks passed"
