/*
 * Reads the art source files into ArtLine records and turns their values into numbers, colours and
 * command-line settings. art_read_file splits each line with split_words and sorts its words into
 * positional words and keys; art_read_palette then builds named colours with art_parse_color, and
 * ArtParams gives painters typed access to one line against that palette, exiting on the first bad
 * value.
 */
#include "art_source.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Splits on white space; a quoted stretch may sit inside a word and joins it, so ab"c d"e is the
// one word abc de, and "" gives an empty word. An unquoted word of just # ends the line.
bool split_words(const std::string &text, std::vector<std::string> &words, std::string &err) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) i++;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    while (i < text.size() && !isspace(static_cast<unsigned char>(text[i]))) {
      if (text[i] == '"') {
        quoted = true;
        // The quote closes at the next double quote, even past spaces; a quote cannot appear
        // inside quoted text.
        size_t end = text.find('"', i + 1);
        if (end == std::string::npos) {
          err = "unterminated quoted text";
          return false;
        }
        word += text.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        word += text[i++];
      }
    }
    if (word == "#" && !quoted) break;
    words.push_back(word);
  }
  return true;
}

// Value of one hex digit in either case, or -1 for any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool art_read_file(const std::string &path, std::vector<ArtLine> &out, std::string &err) {
  std::ifstream in(path);
  if (!in) {
    err = path + ": cannot open";
    return false;
  }
  std::string text;
  // Counts every physical line, blank and comment lines included, so reported numbers match the
  // file.
  int number = 0;
  while (std::getline(in, text)) {
    number++;
    ArtLine line;
    line.file = path;
    line.line = number;
    std::vector<std::string> words;
    std::string why;
    if (!split_words(text, words, why)) {
      err = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    for (const std::string &w : words) {
      size_t eq = w.find('=');
      // The first word is always positional, and so is a word that starts with =; a repeated key
      // keeps its last value. Quotes are already gone, so label="New Game" gives key label with
      // value New Game.
      if (eq != std::string::npos && eq > 0 && !line.words.empty())
        line.keys[w.substr(0, eq)] = w.substr(eq + 1);
      else
        line.words.push_back(w);
    }
    // Blank and comment-only lines are dropped, so every kept line has a first word.
    if (!line.words.empty()) out.push_back(std::move(line));
  }
  return true;
}

bool art_parse_color(const std::string &text, const ArtPalette &pal, Rgba &out) {
  std::string base = text;
  double scale = 1, alpha = -1;
  size_t at = base.find('@');
  if (at != std::string::npos) {
    char *end = nullptr;
    alpha = strtod(base.c_str() + at + 1, &end);
    if (*end || alpha < 0 || alpha > 1) return false;
    base.resize(at);
  }
  size_t star = base.find('*');
  if (star != std::string::npos) {
    char *end = nullptr;
    scale = strtod(base.c_str() + star + 1, &end);
    if (*end || scale < 0) return false;
    base.resize(star);
  }
  Rgba c;
  if (!base.empty() && base[0] == '#') {
    // Six digits give an opaque colour; eight take alpha from the last pair.
    size_t n = base.size() - 1;
    if (n != 6 && n != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < n / 2; k++) {
      int hi = hex_digit(base[1 + 2 * k]), lo = hex_digit(base[2 + 2 * k]);
      if (hi < 0 || lo < 0) return false;
      v[k] = static_cast<unsigned>(hi * 16 + lo);
    }
    c = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
  } else {
    auto it = pal.find(base);
    if (it == pal.end()) return false;
    c = it->second;
  }
  auto clamp = [](double x) { return x < 0 ? 0 : x > 1 ? 1 : x; };
  // Scaling touches only red, green and blue and clamps each to [0, 1]: "#808080*1.5" gives about
  // 0.753 per channel.
  c.r = clamp(c.r * scale);
  c.g = clamp(c.g * scale);
  c.b = clamp(c.b * scale);
  if (alpha >= 0) c.a = alpha;
  out = c;
  return true;
}

bool art_read_palette(const std::vector<ArtLine> &lines, ArtPalette &pal, std::string &err) {
  for (const ArtLine &l : lines) {
    // Relies on every line having a first word, as art_read_file ensures. Lines are taken in order
    // and pal grows as they go, so a value can name only a colour defined above it; a repeated
    // name overwrites.
    if (l.words[0] != "color") continue;
    Rgba c;
    if (l.words.size() != 3 || !art_parse_color(l.words[2], pal, c)) {
      err = l.file + ":" + std::to_string(l.line) + ": expected: color NAME #RRGGBB";
      return false;
    }
    pal[l.words[1]] = c;
  }
  return true;
}

void ArtParams::fail(const std::string &what) const {
  // Without a line it reports "?:0"; the process exits with status 1.
  fprintf(stderr, "%s:%d: %s\n", line ? line->file.c_str() : "?", line ? line->line : 0, what.c_str());
  exit(1);
}

bool ArtParams::has(const char *key) const { return line && line->keys.count(key); }

double ArtParams::num(const char *key, double def) const {
  if (!has(key)) return def;
  const std::string &v = line->keys.at(key);
  char *end = nullptr;
  double d = strtod(v.c_str(), &end);
  // strtod must consume the whole value; an empty value or trailing text is fatal.
  if (v.empty() || *end) fail(std::string("parameter ") + key + " is not a number: " + v);
  return d;
}

Rgba ArtParams::color(const char *key, const char *def) const {
  // A default is parsed like a given value, so a bad default is fatal too; pal must be set before
  // this is called.
  std::string v = has(key) ? line->keys.at(key) : std::string(def);
  Rgba c;
  if (!art_parse_color(v, *pal, c)) fail(std::string("parameter ") + key + " is not a colour: " + v);
  return c;
}

std::string ArtParams::str(const char *key, const char *def) const {
  return has(key) ? line->keys.at(key) : std::string(def);
}

std::string ArtParams::word(size_t i, const char *def) const {
  return line && i < line->words.size() ? line->words[i] : std::string(def);
}

// A missing word reads as empty and is therefore fatal.
double ArtParams::word_num(size_t i) const {
  std::string v = word(i);
  char *end = nullptr;
  double d = strtod(v.c_str(), &end);
  if (v.empty() || *end) fail("word " + std::to_string(i) + " is not a number: " + v);
  return d;
}

bool art_parse_args(const char *tool, int argc, char **argv, ArtArgs &args) {
  // Options and OUTDIR may come in any order; a repeated option keeps its last value.
  args.src = VELL_DATA_DIR;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--src" && i + 1 < argc)
      args.src = argv[++i];
    else if (a == "--preview" && i + 1 < argc)
      args.preview = argv[++i];
    else if (a == "--desktop" && i + 1 < argc)
      args.desktop = argv[++i];
    else if (a == "--scale" && i + 1 < argc) {
      // atoi gives 0 for a non-number, so anything but 1 or 2 ends in the usage message.
      args.scale = atoi(argv[++i]);
      if (args.scale != 1 && args.scale != 2) {
        args.outdir.clear();
        break;
      }
    }
    else if (a[0] == '-' || !args.outdir.empty()) {
      // An option missing its value, an unknown option or a second positional argument clears
      // outdir, which forces the usage message.
      args.outdir.clear();
      break;
    } else
      args.outdir = a;
  }
  if (!args.outdir.empty()) return true;
  fprintf(stderr, "usage: %s [--src DATADIR] [--preview DIR] [--desktop DIR] [--scale 1|2] OUTDIR\n", tool);
  return false;
}
