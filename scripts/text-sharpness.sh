#!/bin/bash
# Edge sharpness of text drawn with every kind of glyph set, at the three
# window sizes, against the same text at 1600x1200 (the glyph images drawn
# at twice the design size, shown as drawn): the figures of "Text at the
# picture's scale" in docs/PERFORMANCE.md.
#
#   scripts/text-sharpness.sh [BUILD_DIR]
#
# Packs a copy of BUILD_DIR/wadroot with the sample movie
# tests/fixtures/text-sample.vud, and a second copy without the glyph
# outlines (fonts/), where the engine resamples the nearest glyph images as
# it did before it drew them from outlines; renders the sample headless
# with zeb-view --size and measures the picture with zeb-sharpness.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in outlines resampled; do
    cp -r "$build/wadroot" "$work/$kind"
    mkdir -p "$work/$kind/mvs/sample"
    cp "$root/tests/fixtures/text-sample.vud" "$work/$kind/mvs/sample/"
done
rm -rf "$work/resampled/fonts"
for kind in outlines resampled; do
    "$build/bin/zeb-wad" pack "$work/$kind.wad" "$work/$kind" >/dev/null
done

# The picture (the 4:3 world) of a screen of W by H pixels: "WxH+X+Y".
picture() {
    awk -v w="$1" -v h="$2" 'BEGIN {
        pw = w; ph = h
        if (w * 3 > h * 4) pw = int(h * 4 / 3 + 0.5); else ph = int(w * 3 / 4 + 0.5)
        printf "%dx%d+%d+%d\n", pw, ph, int((w - pw) / 2), int((h - ph) / 2) }'
}

shoot() {  # KIND SIZE -> the picture's PNG
    local out="$work/$1-$2.png" w=${2%x*} h=${2#*x}
    "$build/bin/zeb-view" "$work/$1.wad" Text-Sample --at 100 --size "$2" --out "$out" >/dev/null
    convert "$out" -crop "$(picture "$w" "$h")" +repage "$out"
    echo "$out"
}

reference=$(shoot outlines 1600x1200)
printf '%-10s %-10s %s\n' size glyphs "sharpness against 1600x1200"
for size in 800x600 1280x720 1920x1080; do
    for kind in outlines resampled; do
        printf '%-10s %-10s %s\n' "$size" "$kind" "$("$build/bin/zeb-sharpness" "$(shoot "$kind" "$size")" "$reference")"
    done
done
