#!/usr/bin/env bash
# Regenerates data/words/words.txt and data/words/LICENSE from Debian's
# wamerican package (the SCOWL American English list, size 50).
#
# Kept: lower-case words of 3 to 15 letters a..z. That drops proper names
# (capitalised), contractions and possessives (apostrophes) and accented
# words. Also dropped: Roman numerals and the abbreviations the list carries
# in lower case (the table below).
#
# The result is committed so that builds do not depend on the installed
# package version; run this script only to move to a newer list.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
src=/usr/share/dict/american-english
doc=/usr/share/doc/wamerican/copyright
if [ ! -r "$src" ]; then
  echo "make-wordlist: $src missing; install the wamerican package" >&2
  exit 1
fi

abbreviations="abbr acct adj adv amt approx assn asst avg bldg blvd bpm comm cont
 dds dept doz dpi esp est etc ftp ftps fwd gov govt hgt hrs hwy inc ind int lbs
 mfg mfr misc mpg mph natl obj pct pkg pres recd rpm rps rte tbs tbsp tel tsp viz
 vol vols wkly xor yrs"

out=$here/data/words
mkdir -p "$out"
{
  # Roman numerals go, but "mix" (1009) is a word.
  LC_ALL=C grep -E '^[a-z]{3,15}$' "$src" \
    | LC_ALL=C grep -v -x -E 'm{0,4}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})'
  LC_ALL=C grep -x -F mix "$src"
} | LC_ALL=C grep -v -x -F -f <(tr -s ' \n' '\n' <<<"$abbreviations" | sed '/^$/d') \
  | LC_ALL=C sort -u >"$out/words.txt.new"
mv "$out/words.txt.new" "$out/words.txt"

version=$(dpkg-query -W -f='${Version}' wamerican 2>/dev/null || echo unknown)
{
  echo "data/words/words.txt is derived from the wamerican package, version $version"
  echo "(SCOWL word lists), filtered by scripts/make-wordlist.sh. Its copyright and"
  echo "license notice follows unchanged."
  echo
  cat "$doc"
} >"$out/LICENSE"
echo "make-wordlist: $(wc -l <"$out/words.txt") words"
