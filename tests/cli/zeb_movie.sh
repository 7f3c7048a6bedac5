#!/usr/bin/env bash
# zeb-movie: problem listings of check (files and archives), exit statuses,
# export of parsed files, the limits of counts, and the scanner jam.
# Usage: zeb_movie.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
expect_status() { # expected actual what
    [ "$1" = "$2" ] || fail "$3: exit status $2, expected $1"
}

printf 'display %%A { -f a.png -pos (1, 2) }\n/** doc */\nsequence %%B { -loop forever $%%A }\n' >good.vud
printf 'sequence {\n $a -loop 2 }\n' >bad.vud
printf 'cargo { display { -f a } }\n' >cargo.vud
printf 'display { -f a } [' >jam.vud

# check: nothing to say about a good file
status=0
out=$("$bin/zeb-movie" check good.vud) || status=$?
expect_status 0 "$status" "check good.vud"
[ -z "$out" ] || fail "check good.vud printed: $out"

# check: every problem, one per line, file names as given
status=0
"$bin/zeb-movie" check good.vud bad.vud ./cargo.vud >out.txt || status=$?
expect_status 1 "$status" "check with problems"
cat >expected.txt <<'EOF'
movie parse error: syntax error in file bad.vud near line 2 
movie parse error: unrecognized attribute in sequence in file bad.vud near line 2 
movie parse error: Movies not allowed in cargo. Use $references instead. in file ./cargo.vud near line 1 
EOF
diff expected.txt out.txt >/dev/null || fail "check output differs: $(diff expected.txt out.txt | head -5)"

# export: file order, abandoned files contribute nothing, problems on stderr
status=0
"$bin/zeb-movie" export good.vud bad.vud >export.txt 2>export.err || status=$?
expect_status 1 "$status" "export with a bad file"
grep -q 'display %A' export.txt || fail "export lacks display %A: $(cat export.txt)"
grep -q 'sequence %B' export.txt || fail "export lacks sequence %B"
[ "$(grep -n 'display %A' export.txt | cut -d: -f1)" -lt "$(grep -n 'sequence %B' export.txt | cut -d: -f1)" ] ||
    fail "export is not in file order"
grep -q 'unrecognized attribute in sequence' export.err || fail "export did not report the bad file"

# export output parses again to the same text
"$bin/zeb-movie" export export.txt >again.txt || fail "exported text does not parse"
diff export.txt again.txt >/dev/null || fail "export is not a fixed point: $(diff export.txt again.txt | head -5)"

# check --wad: every movie file of the archive, references resolved over all
mkdir -p tree/mvs tree/gfx
cp good.vud tree/mvs/a.vud
printf 'box { $%%A } box { $missing }' >tree/mvs/b.vud
printf 'display { -f a ]' >tree/gfx/not-a-movie.txt
"$bin/zeb-wad" pack game.wad tree
status=0
out=$("$bin/zeb-movie" check --wad game.wad) || status=$?
expect_status 1 "$status" "check --wad"
[ "$out" = 'unresolved reference $missing' ] || fail "check --wad printed: $out"

# a count past its limit is reported by name, at once (the file is not played)
printf 'sequence Show {\n  -loop 2\n  fork { -count 503509 box { fill-rect { -rect (2, 3) } } }\n}\n' >fork.vud
status=0
out=$(timeout 10 "$bin/zeb-movie" check fork.vud) || status=$?
expect_status 1 "$status" "check fork.vud"
[ "$out" = 'movie parse error: -count 503509 is over the limit of 1000 in file fork.vud near line 3 ' ] ||
    fail "check fork.vud printed: $out"

# a bracket jams the scanner: status 2 and the message on stderr
status=0
"$bin/zeb-movie" check jam.vud >/dev/null 2>jam.err || status=$?
expect_status 2 "$status" "check jam.vud"
grep -qx 'flex scanner jammed' jam.err || fail "jam message: $(cat jam.err)"

# usage
status=0
"$bin/zeb-movie" >/dev/null 2>&1 || status=$?
expect_status 2 "$status" "no arguments"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "zeb-movie: all checks passed"
