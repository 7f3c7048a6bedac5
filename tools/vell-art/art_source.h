// art_source: the readable art sources of data/art and data/fonts.
//
// Every source file is a list of lines of white-space separated words. A word
// that is just "#" starts a comment running to the end of the line. A word in
// double quotes may hold spaces. A word of the form key=value (value quoted or
// not) is a named parameter; every other word is positional.
//
//   color sky-top #2c4266
//   image img/menu/sky.png 800 600 sky top=sky-top bottom=#8fa8c0
//   button newgame label="New Game" style=stone
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

struct ArtLine {
  std::string file;
  int line = 0;
  std::vector<std::string> words;
  std::map<std::string, std::string> keys;
};

using ArtPalette = std::map<std::string, Rgba>;

// Reads one source file; false with a message naming file and line on error.
bool art_read_file(const std::string &path, std::vector<ArtLine> &out, std::string &err);
// Reads "color NAME VALUE" lines into a palette; values may name earlier colours.
bool art_read_palette(const std::vector<ArtLine> &lines, ArtPalette &pal, std::string &err);
// A colour value: "#RRGGBB", "#RRGGBBAA" or a palette name, optionally with
// "*F" (scale brightness by F) or "@A" (set alpha to A, 0..1) suffixes.
bool art_parse_color(const std::string &text, const ArtPalette &pal, Rgba &out);

// Parameter access for one source line. Missing keys give the default; a
// malformed value is a fatal error naming the source line.
struct ArtParams {
  const ArtLine *line = nullptr;
  const ArtPalette *pal = nullptr;

  bool has(const char *key) const;
  double num(const char *key, double def) const;
  Rgba color(const char *key, const char *def) const;
  std::string str(const char *key, const char *def) const;
  // Positional word i (0 is the line's keyword), or def.
  std::string word(size_t i, const char *def = "") const;
  double word_num(size_t i) const;
  [[noreturn]] void fail(const std::string &what) const;
};

// The command line both art tools take: [--src DATADIR] [--preview DIR] OUTDIR.
// src starts as the source tree's data folder. Returns false (after printing
// the usage line for `tool`) when the arguments do not fit.
struct ArtArgs {
  std::string src, preview, desktop, outdir;
  int scale = 1;  // --scale K: pixels per design unit (1 or 2)
};
bool art_parse_args(const char *tool, int argc, char **argv, ArtArgs &args);
