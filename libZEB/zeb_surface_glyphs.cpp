// Glyph images drawn from their set's outlines at the exact scale shown.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "zeb_glyph_outline.h"
#include "zeb_surface.h"
#include "zeb_wad.h"

namespace {

// The outline sets read so far by folder; null for a folder without a
// (readable) outline file, so it is looked for once.
std::map<std::string, std::unique_ptr<GlyphOutlineSet>> outline_sets;

// "img/fonts/FOLDER/XX.png" -> FOLDER and the character code XX.
bool glyph_file_parts(const char *file, std::string &folder, uint32_t &code)
{
    // The name must start with this prefix, compared by byte with no case folding.
    static constexpr char PREFIX[] = "img/fonts/";
    if (std::strncmp(file, PREFIX, sizeof PREFIX - 1) != 0) return false;
    const char *rest = file + sizeof PREFIX - 1;
    const char *slash = std::strchr(rest, '/');
    // After the folder's slash exactly six characters must follow: two hex digits, then ".png"
    // (for example "img/fonts/big/4a.png" gives folder "big"). An empty folder name is refused.
    if (!slash || slash == rest || std::strcmp(slash + 3, ".png") != 0 || std::strlen(slash + 1) != 6) return false;
    // Only lowercase hex letters count, so "4A.png" is not taken as a glyph file.
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    int hi = hex(slash[1]), lo = hex(slash[2]);
    if (hi < 0 || lo < 0) return false;
    folder.assign(rest, size_t(slash - rest));
    // Two hex digits give codes 0..255, for example 4a gives 74.
    code = uint32_t(hi * 16 + lo);
    return true;
}

// Returns the cached set for the folder, reading "fonts/FOLDER.glyphs" from the archive on the
// first request. A missing archive, a missing member, a short read or a failed decode all cache
// null, so the folder is never read again until the cache is reset.
const GlyphOutlineSet *outline_set(const std::string &folder, zeb_wad *archive)
{
    auto found = outline_sets.find(folder);
    if (found != outline_sets.end()) return found->second.get();
    std::unique_ptr<GlyphOutlineSet> set;
    std::string name = "fonts/" + folder + ".glyphs";
    zeb_wad_entry *member = archive ? wad_find(archive, name.c_str()) : nullptr;
    SDL_RWops *stream = member ? wad_stream(member) : nullptr;
    if (stream) {
        std::vector<uint8_t> bytes(member->size);
        // An empty member counts as fully read and is left to the decoder to accept or refuse.
        bool whole = bytes.empty() || SDL_RWread(stream, bytes.data(), 1, int(bytes.size())) == int(bytes.size());
        SDL_RWclose(stream);
        set = std::make_unique<GlyphOutlineSet>();
        if (!whole || !glyph_outline_decode(bytes.data(), bytes.size(), *set)) {
            zeb_warn("Glyph outlines \"%s\" are damaged; the glyph images are resampled.", name.c_str());
            set.reset();
        }
    }
    // The result is stored even when it is null, so a folder without outlines costs one lookup.
    return (outline_sets[folder] = std::move(set)).get();
}

}  // namespace

// True when a scale needs an image drawn from outlines: both factors are non-zero and the scale is
// neither 1 nor a uniform 2 that set 2 already holds at that size. For example 1.5 gives true; 2
// with set 2 chosen gives false.
bool surface_glyph_scale(float sx, float sy)
{
    float ax = std::fabs(sx), ay = std::fabs(sy);
    bool one = approx_equal(ax, 1.0f) && approx_equal(ay, 1.0f);
    bool two = approx_equal(ax, 2.0f) && approx_equal(ay, 2.0f) && surface_art_set_for(2.0f) == 2;
    return ax > 0.0f && ay > 0.0f && !one && !two;
}

// Returns null when the file is not a glyph file, its folder has no usable outlines, rasterizing
// fails or the surface cannot be made; otherwise the caller owns the new surface.
SDL_Surface *surface_glyph_from_outline(const char *file, float sx, float sy, zeb_wad *archive)
{
    std::string folder;
    uint32_t code = 0;
    if (!file || !glyph_file_parts(file, folder, code)) return nullptr;
    const GlyphOutlineSet *set = outline_set(folder, archive);
    if (!set) return nullptr;
    // The size a resampled image would have: the cell's, scaled and rounded.
    int w = std::max(1, int(std::lround(double(set->cell_w) * std::fabs(double(sx)))));
    int h = std::max(1, int(std::lround(double(set->cell_h) * std::fabs(double(sy)))));
    cairo_surface_t *drawn = glyph_outline_raster(*set, code, w, h);
    if (!drawn) return nullptr;
    // The masks give the same 0xAARRGGBB word layout as cairo, so each channel is moved by the
    // same shift.
    SDL_Surface *out = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00FF0000, 0x0000FF00,
                                            0x000000FF, 0xFF000000);
    if (out) {
        // cairo's premultiplied 0xAARRGGBB words to straight colours.
        const unsigned char *src = cairo_image_surface_get_data(drawn);
        int stride = cairo_image_surface_get_stride(drawn);
        for (int y = 0; y < h; y++) {
            const uint32_t *from = reinterpret_cast<const uint32_t *>(src + size_t(y) * size_t(stride));
            uint32_t *to = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(out->pixels) + size_t(y) * out->pitch);
            for (int x = 0; x < w; x++) {
                uint32_t p = from[x], a = p >> 24;
                if (a == 0) {
                    to[x] = 0;
                    continue;
                }
                // Undoes premultiplication with rounding and a cap at 255: for alpha 128, a
                // premultiplied 64 becomes (64·255 + 64) / 128 = 128.
                auto un = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 255) * 255 + a / 2) / a); };
                to[x] = a << 24 | un(16) << 16 | un(8) << 8 | un(0);
            }
        }
    }
    // The cairo image is freed even when the SDL surface could not be made.
    cairo_surface_destroy(drawn);
    return out;
}

void surface_glyph_outlines_reset(void)
{
    // Clears the cache, so each folder's outline file is looked up again on its next use.
    outline_sets.clear();
}
