/*
 * Expands the for= lists of image source lines into one line per item. art_expand_list turns a
 * list text into items, and art_expand_lines copies each line once per item, passing every word
 * and key value through substitute to fill in the placeholders.
 */
#include "art_expand.h"

#include <cctype>
#include <sstream>

namespace {

// Scans left to right and replaces each placeholder with the item as given, lowered or raised; any
// other text, a lone brace included, is copied. With item "Ab", "x{l}{u}{}" becomes "xabABAb".
std::string substitute(const std::string &text, const std::string &item) {
  std::string lower = item, upper = item;
  for (char &c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text.compare(i, 2, "{}") == 0) {
      out += item;
      // Skips the rest of the placeholder; the loop's own step moves past its last character.
      i += 1;
    } else if (text.compare(i, 3, "{l}") == 0) {
      out += lower;
      i += 2;
    } else if (text.compare(i, 3, "{u}") == 0) {
      out += upper;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// True only for a non-empty run of decimal digits, so a bound such as "1a" is refused.
bool all_digits(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool art_expand_list(const std::string &list, std::vector<std::string> &items) {
  std::stringstream in(list);
  for (std::string part; std::getline(in, part, ',');) {
    size_t dash = part.find('-');
    // A part with no dash, or with one only at its start or end such as "-x", is kept as a single
    // item; only an empty part, as from ",,", fails.
    if (dash == std::string::npos || dash == 0 || dash + 1 == part.size()) {
      if (part.empty()) return false;
      items.push_back(part);
      continue;
    }
    std::string a = part.substr(0, dash), b = part.substr(dash + 1);
    if (a.size() == 1 && b.size() == 1 && isalpha(static_cast<unsigned char>(a[0])) &&
        isalpha(static_cast<unsigned char>(b[0]))) {
      // Letter ranges must rise and stay in one case: "A-C" gives A, B, C, while "C-A" and "a-Z"
      // fail.
      if (b[0] < a[0] || !!isupper(static_cast<unsigned char>(a[0])) != !!isupper(static_cast<unsigned char>(b[0])))
        return false;
      for (char c = a[0]; c <= b[0]; c++) items.push_back(std::string(1, c));
    } else if (all_digits(a) && all_digits(b) && a.size() == b.size()) {
      int from = std::stoi(a), to = std::stoi(b);
      if (to < from) return false;
      for (int v = from; v <= to; v++) {
        std::string s = std::to_string(v);
        // Bounds of equal width keep their leading zeros: "08-11" gives 08, 09, 10, 11, while
        // "1-10" fails the width check.
        items.push_back(std::string(a.size() - std::min(a.size(), s.size()), '0') + s);
      }
    } else {
      return false;
    }
  }
  return !items.empty();
}

bool art_expand_lines(const std::vector<ArtLine> &in, std::vector<ArtLine> &out, std::string &err) {
  for (const ArtLine &line : in) {
    auto it = line.keys.find("for");
    if (it == line.keys.end()) {
      out.push_back(line);
      continue;
    }
    std::vector<std::string> items;
    if (!art_expand_list(it->second, items)) {
      err = line.file + ":" + std::to_string(line.line) + ": bad for= list " + it->second;
      return false;
    }
    // Each copy keeps the original file and line, so an error in any expansion names the for=
    // line; the for key itself is dropped, and key names are never substituted.
    for (const std::string &item : items) {
      ArtLine one;
      one.file = line.file;
      one.line = line.line;
      for (const std::string &w : line.words) one.words.push_back(substitute(w, item));
      for (const auto &kv : line.keys)
        if (kv.first != "for") one.keys[kv.first] = substitute(kv.second, item);
      out.push_back(std::move(one));
    }
  }
  return true;
}
