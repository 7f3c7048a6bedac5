// Fuzz target: the glyph outline file reader, then the glyphs it read drawn
// small (every style's painting over whatever paths the file held).
#include "zeb_glyph_outline.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    GlyphOutlineSet set;
    if (!glyph_outline_decode(data, size, set)) return 0;
    int drawn = 0;
    for (const GlyphOutline &g : set.glyphs) {
        if (drawn++ == 4) break;
        cairo_surface_t *s = glyph_outline_raster(set, g.code, 24, 24);
        if (s) cairo_surface_destroy(s);
    }
    return 0;
}
