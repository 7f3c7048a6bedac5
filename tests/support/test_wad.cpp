#include "test_wad.h"

#include <cstdio>

static void put_be32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

static void pad8(std::string &out)
{
    while (out.size() % 8) out += '\0';
}

std::string test_wad_bytes(const WadFiles &files)
{
    std::string out;
    put_be32(out, 0);
    pad8(out);
    for (const auto &[name, data] : files) {
        put_be32(out, 0);
        put_be32(out, uint32_t(data.size()));
        put_be32(out, uint32_t(name.size() + 1));
        out += name;
        out += '\0';
        pad8(out);
        out += data;
        pad8(out);
    }
    return out;
}

zeb_wad *test_wad_open(const WadFiles &files)
{
    std::string bytes = test_wad_bytes(files);
    FILE *f = std::tmpfile();
    if (!f) return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return wad_read_index(f);
}

void test_wad_drop(zeb_wad *wad)
{
    wad_close(wad);
    wad_free(wad);
}

bool test_wad_write(const std::string &path, const WadFiles &files)
{
    std::string bytes = test_wad_bytes(files);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
