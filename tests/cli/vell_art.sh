#!/usr/bin/env bash
# vell-art and vell-glyphs: the images and glyph sets the game loads exist with
# their sizes, runs are byte-identical, and bad sources fail loudly.
# Usage: vell_art.sh BIN_DIR
set -euo pipefail
bin="$1"
src=$(cd "$(dirname "$0")/../../data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$bin/vell-art" --src "$src" "$work/a" >/dev/null
"$bin/vell-glyphs" --src "$src" "$work/a" >/dev/null
"$bin/vell-art" --src "$src" "$work/b" >/dev/null
"$bin/vell-glyphs" --src "$src" "$work/b" >/dev/null
diff -r -q "$work/a" "$work/b" >/dev/null || fail "two runs differ: $(diff -r -q "$work/a" "$work/b" | head -3)"

# Sizes of every PNG, as "path WxH" lines.
(cd "$work/a" && find . -name '*.png' | sed 's|^\./||' | sort | xargs identify -format '%i %wx%h\n') >"$work/sizes"
expect_size() { # path size
    grep -qx "$1 $2" "$work/sizes" || fail "$1 should be $2, is: $(grep "^$1 " "$work/sizes" || echo missing)"
}

expect_size img/vm_intro.png 800x600
expect_size img/scroll.png 480x360
expect_size img/icon.png 32x32
expect_size img/menu/sky.png 800x600
expect_size img/menu/title.png 620x150
expect_size img/bars/iron-bar.png 396x26
for d in 0 1 2 3 4 5 6 7 8 9; do expect_size "img/score/score_$d.png" 22x30; done
for s in 00 01 02 03 04 05 06 07 08 09 10; do expect_size "img/castle/stage-$s.png" 300x300; done
for l in a b c d e f g h i j k l m n o p q r s t u v w x y z; do expect_size "img/blocks/ltr-$l.png" 38x38; done
for b in newgame options highscores quit; do
    for st in idle hover pressed released; do expect_size "img/buttons/$b-$st.png" 240x58; done
done
for b in tumblygames checkup; do
    for st in idle hover pressed released; do expect_size "img/buttons/$b-$st.png" 190x46; done
done
for st in idle hover pressed released disabled; do expect_size "img/buttons/submit-$st.png" 150x48; done
expect_size img/game/background.png 800x600
expect_size img/game/board-tray.png 414x414
# Pieces the play screen's movies place to the pixel.
expect_size img/game/front.png 800x600
expect_size img/bars/ring-0.png 396x396
expect_size img/bars/ring-3.png 162x162
expect_size img/bars/ring-0-top.png 396x45
expect_size img/bars/ring-0-left.png 45x306
for l in a q z; do expect_size "img/blocks/bottom-$l.png" 20x20; done
for c in a w 0 colon; do expect_size "img/hs/$c.png" 16x22; done
expect_size img/castle/flags-0.png 300x300
# The online corner's board and the full online screen's scroll.
expect_size img/tnet/board.png 240x108
expect_size img/tnet/scroll.png 800x600
# The button states must look different from each other.
for st in hover pressed released; do
    cmp -s "$work/a/img/buttons/newgame-idle.png" "$work/a/img/buttons/newgame-$st.png" &&
        fail "newgame $st looks like idle"
done
# Previews are not archive images.
[ -e "$work/a/title-screen.png" ] && fail "a preview was written into the archive tree"

# Shapes keep transparent surroundings (a block's rounded corner, a button's
# chamfer), and the backdrop is opaque.
pixel() { convert "$work/a/$1" -format "%[fx:int(255*p{$2,$3}.a)]" info:; }
[ "$(pixel img/blocks/ltr-a.png 0 0)" = 0 ] || fail "block corner is not transparent"
[ "$(pixel img/buttons/quit-idle.png 1 1)" = 0 ] || fail "button corner is not transparent"
[ "$(pixel img/blocks/ltr-a.png 19 19)" = 255 ] || fail "block face is not opaque"
[ "$(pixel img/vm_intro.png 400 599)" = 255 ] || fail "backdrop is not opaque"

# Glyph sets: every character ! to ~ has an image, all of one size per set,
# and every file the movie names exists.
for set in heading button body light table table-mark board board-mark; do
    vud="$work/a/mvs/fonts/$set.vud"
    [ -f "$vud" ] || { fail "no glyph-set movie for $set"; continue; }
    [ "$(grep -c -- '-ascii-0x' "$vud")" = 94 ] || fail "$set: expected 94 glyph slots"
    grep -q -- '-glyph-width [1-9]' "$vud" || fail "$set: no glyph width"
    grep -q -- '-line-height [1-9]' "$vud" || fail "$set: no line height"
    grep -o 'img/fonts/[^ ]*\.png' "$vud" | while read -r f; do
        [ -f "$work/a/$f" ] || echo "missing $f"
    done | grep -q . && fail "$set: movie names missing images"
    [ "$(grep "^img/fonts/$set/" "$work/sizes" | awk '{print $2}' | sort -u | wc -l)" = 1 ] ||
        fail "$set: glyph images differ in size"
    if [ -x "$bin/zeb-movie" ]; then
        "$bin/zeb-movie" check "$vud" >/dev/null 2>&1 || fail "$set: zeb-movie check rejects the glyph set"
    fi
done

# The table sets share one advance, so a table's columns line up whichever
# set a row is written in.
for set in table table-mark board board-mark; do
    grep -h -- '-glyph-width' "$work/a/mvs/fonts/$set.vud"
done | sort -u | wc -l | grep -qx 1 || fail "the table glyph sets differ in advance"

# Broken sources stop the tool with the file and line, and write nothing more.
bad="$work/badsrc"
cp -r "$src" "$bad"
sed -i 's|^image img/icon.png .*|image img/icon.png 32 32 icon color=no-such-colour|' "$bad/art/images.txt"
out=$("$bin/vell-art" --src "$bad" "$work/c" 2>&1) && fail "an unknown colour was accepted"
echo "$out" | grep -q "images.txt:[0-9]*: parameter color is not a colour: no-such-colour" ||
    fail "unknown colour message: $out"

cp "$src/art/images.txt" "$bad/art/images.txt"
sed -i 's|^font serif-bold .*|font serif-bold "No Such Face" Bold|' "$bad/fonts/fonts.txt"
out=$("$bin/vell-art" --src "$bad" "$work/d" 2>&1) && fail "a missing font was replaced silently"
echo "$out" | grep -q "No Such Face" || fail "missing font message: $out"
out=$("$bin/vell-glyphs" --src "$bad" "$work/d" 2>&1) && fail "vell-glyphs replaced a missing font silently"

cp "$src/fonts/fonts.txt" "$bad/fonts/fonts.txt"
printf 'image img/x-{}.png 4 4 block for=9-0\n' >>"$bad/art/images.txt"
out=$("$bin/vell-art" --src "$bad" "$work/e" 2>&1) && fail "a backwards for= range was accepted"
echo "$out" | grep -q "bad for= list 9-0" || fail "backwards range message: $out"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "vell_art: all checks passed"
