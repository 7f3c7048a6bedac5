// art_expand: "for=" lists of the image sources. A line with for=LIST stands
// for one line per item of LIST, with {} replaced by the item, {l} by it in
// lower case and {u} in upper case. LIST is a comma-separated list of items
// and ranges: A-Z, a-z, 0-9, or two-digit ranges such as 00-10.
#pragma once

#include <string>
#include <vector>

#include "art_source.h"

// Expands one list text; false on a malformed range.
bool art_expand_list(const std::string &list, std::vector<std::string> &items);
// Expands every line that has a for= key; lines without one are kept as they are.
bool art_expand_lines(const std::vector<ArtLine> &in, std::vector<ArtLine> &out, std::string &err);
