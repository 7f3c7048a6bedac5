// Small archives for tests: the bytes of an archive holding given entries
// (header and entry words 0, zero padding), as a file or as an open index.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zeb_wad.h"

using WadFiles = std::vector<std::pair<std::string, std::string>>;

std::string test_wad_bytes(const WadFiles &files);
// An index over a temporary file holding the archive; free with test_wad_drop.
zeb_wad *test_wad_open(const WadFiles &files);
void test_wad_drop(zeb_wad *wad);
// Writes the archive to path; returns false when the file cannot be written.
bool test_wad_write(const std::string &path, const WadFiles &files);
