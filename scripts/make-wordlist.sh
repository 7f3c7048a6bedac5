#!/usr/bin/env bash
# Regenerates data/words/words.txt and data/words/LICENSE from Debian's
# wamerican, wbritish and wcanadian packages (the SCOWL American, British and
# Canadian English lists, each of size 50): a word of any of the three is
# kept, so "colour" and "color", "realise" and "realize" are all words.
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
# Each package and the list it installs.
packages=(wamerican wbritish wcanadian)
lists=(/usr/share/dict/american-english /usr/share/dict/british-english /usr/share/dict/canadian-english)
for i in "${!packages[@]}"; do
  if [ ! -r "${lists[$i]}" ]; then
    echo "make-wordlist: ${lists[$i]} missing; install the ${packages[$i]} package" >&2
    exit 1
  fi
done
# The LICENSE quotes one notice for the three.
doc=/usr/share/doc/${packages[0]}/copyright
for p in "${packages[@]:1}"; do
  if ! cmp -s "$doc" "/usr/share/doc/$p/copyright"; then
    echo "make-wordlist: the copyright notices of ${packages[0]} and $p differ; quote both in LICENSE" >&2
    exit 1
  fi
done

abbreviations="abbr acct adj adv amt approx assn asst avg bldg blvd bpm comm cont
 dds dept doz dpi esp est etc ftp ftps fwd gov govt hgt hrs hwy inc ind int lbs
 mfg mfr misc mpg mph natl obj pct pkg pres recd rpm rps rte tbs tbsp tel tsp viz
 vol vols wkly xor yrs"

out=$here/data/words
mkdir -p "$out"
{
  # Roman numerals go, but "mix" (1009) is a word.
  cat "${lists[@]}" | LC_ALL=C grep -E '^[a-z]{3,15}$' \
    | LC_ALL=C grep -v -x -E 'm{0,4}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})'
  cat "${lists[@]}" | LC_ALL=C grep -x -F mix
} | LC_ALL=C grep -v -x -F -f <(tr -s ' \n' '\n' <<<"$abbreviations" | sed '/^$/d') \
  | LC_ALL=C sort -u >"$out/words.txt.new"
mv "$out/words.txt.new" "$out/words.txt"

{
  echo "data/words/words.txt is the union of three lists of SCOWL (Spell Checker"
  echo "Oriented Word Lists), as Debian packages them, filtered by"
  echo "scripts/make-wordlist.sh:"
  echo
  for i in "${!packages[@]}"; do
    version=$(dpkg-query -W -f='${Version}' "${packages[$i]}" 2>/dev/null || echo unknown)
    printf '  %-10s version %s, %s\n' "${packages[$i]}" "$version" "${lists[$i]}"
  done
  echo
  echo "The three packages are built from one source (scowl) and carry the same"
  echo "copyright and license notice, which follows unchanged."
  echo
  cat "$doc"
} >"$out/LICENSE"
echo "make-wordlist: $(wc -l <"$out/words.txt") words"
