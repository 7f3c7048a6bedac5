// The outlines of a glyph set: painting, the file, drawing at a scale.
#include "zeb_glyph_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void set_rgba(cairo_t *cr, GlyphRgba c)
{
    // Unpacks the colour into cairo's source; the alpha is passed as is, not premultiplied by
    // hand.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// A transparent surface of the target's pixel size and device scale.
cairo_surface_t *surface_like(cairo_surface_t *target)
{
    // Only the pixel size is taken from the target: the blur below reads and writes these pixels
    // directly, so both images must line up pixel for pixel.
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target),
                                                    cairo_image_surface_get_height(target));
    double sx = 1, sy = 1;
    // Copying the device scale lets a path in design units land on the same pixels here as it
    // would on the target.
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_set_device_scale(s, sx, sy);
    return s;
}

}  // namespace

// Draws the path opaque into a temporary image, blurs it, then paints it once with the colour's
// alpha, so the alpha is applied a single time after the blur.
void glyph_outline_shadow(cairo_t *cr, const cairo_path_t *path, GlyphRgba c, double dx, double dy, int blur)
{
    cairo_surface_t *target = cairo_get_target(cr);
    cairo_surface_t *tmp = surface_like(target);
    cairo_t *t = cairo_create(tmp);
    cairo_translate(t, dx, dy);
    cairo_append_path(t, path);
    cairo_set_source_rgba(t, c.r, c.g, c.b, 1);
    cairo_fill(t);
    cairo_destroy(t);
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(target, &sx, &sy);
    // The blur is given in design units and turned into pixels by the larger device scale,
    // rounded: blur 1 at scale 1.8 gives lround(1.8) = 2 pixels, at scale 2 exactly 2.
    glyph_outline_blur(tmp, int(std::lround(blur * std::max(sx, sy))));
    cairo_save(cr);
    // Clears the user transform so that the temporary image, which has the same device scale, sits
    // at the target's origin pixel for pixel.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, tmp, 0, 0);
    cairo_paint_with_alpha(cr, c.a);
    cairo_restore(cr);
    cairo_surface_destroy(tmp);
}

namespace {

// Each step clips to the path, then fills the path together with a copy shifted by d along (sx,
// sy) under the even-odd rule, which leaves a rim of width d on the side facing away from the
// shift. With depth 1.2, steps = max(2, ceil(2.4)) = 3 and d = 0.4, 0.8 and 1.2. Every step uses
// a/steps, so the strip nearest the edge is covered by all three steps and is the most opaque, and
// the colour fades inward.
void bevel_side(cairo_t *cr, const cairo_path_t *path, GlyphRgba c, double depth, double sx, double sy)
{
    const int steps = std::max(2, int(std::ceil(depth * 2)));
    for (int i = 1; i <= steps; i++) {
        double d = depth * i / steps;
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        // The clip keeps the shifted copy's overhang outside the glyph from being painted.
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        cairo_translate(cr, sx * d, sy * d);
        cairo_append_path(cr, path);
        cairo_identity_matrix(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        GlyphRgba step = c;
        step.a = c.a / steps;
        set_rgba(cr, step);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

}  // namespace

void glyph_outline_bevel(cairo_t *cr, const cairo_path_t *path, GlyphRgba light, GlyphRgba dark, double depth)
{
    // A shift of (1, 1) leaves the top-left rim for the light colour; (-1, -1) leaves the
    // bottom-right rim for the dark one.
    bevel_side(cr, path, light, depth, 1, 1);
    bevel_side(cr, path, dark, depth, -1, -1);
}

namespace {

// Little-endian writer and bounded reader.
void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

void put_f32(std::vector<uint8_t> &out, double v)
{
    float f = float(v);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put_u32(out, u);
}

// Each read that would run past the end sets ok to false and yields 0. Once ok is false it stays
// false, so the caller checks it once after a group of reads.
struct Reader {
    const uint8_t *p;
    size_t left;
    bool ok = true;
    uint32_t u32()
    {
        if (left < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        left -= 4;
        return v;
    }
    uint8_t u8()
    {
        if (left < 1) {
            ok = false;
            return 0;
        }
        left--;
        return *p++;
    }
    double f32()
    {
        uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        // Non-finite values and values beyond ±1e6 count as failures, so every coordinate and
        // colour taken in is finite and bounded.
        if (!std::isfinite(f) || std::fabs(f) > 1e6f) ok = false;
        return ok ? double(f) : 0.0;
    }
};

constexpr uint32_t MAX_CELL = 512, MAX_GLYPHS = 256, MAX_ELEMENTS = 65536;
// Indexed by the file's element kind (0 move, 1 line, 2 curve, 3 close): the number of points
// after the header, and cairo's element type.
constexpr int POINTS_OF[] = {1, 1, 3, 0};
constexpr cairo_path_data_type_t TYPE_OF[] = {CAIRO_PATH_MOVE_TO, CAIRO_PATH_LINE_TO, CAIRO_PATH_CURVE_TO,
                                              CAIRO_PATH_CLOSE_PATH};

// The order here is the order of the seven colours in the file; encode and decode both walk this
// table, so reordering it changes the format.
GlyphRgba GlyphStyle::*const COLOURS[] = {&GlyphStyle::fill,   &GlyphStyle::edge,   &GlyphStyle::top,
                                         &GlyphStyle::bottom, &GlyphStyle::shadow, &GlyphStyle::light,
                                         &GlyphStyle::dark};

}  // namespace

void glyph_outline_paint(cairo_t *cr, const GlyphStyle &style, const cairo_path_t *path)
{
    // Gold is drawn in this order: shadow, outline stroke, gradient fill, then bevel. The fill
    // covers the inner half of the stroke, so only the outer half shows as an edge.
    if (style.kind == GLYPH_GOLD) {
        glyph_outline_shadow(cr, path, style.shadow, 1, 2, 1);
        // Stroke and fill each consume cairo's current path, so the path is appended again before
        // each of them.
        cairo_append_path(cr, path);
        set_rgba(cr, style.edge);
        // The edge width grows with the font size but is at least 2: size 33 gives 3, while size
        // 16 gives 16/11 ≈ 1.45, which is raised to 2.
        cairo_set_line_width(cr, std::max(2.0, style.size / 11));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_append_path(cr, path);
        // The gradient runs from 0.7 of the font size above the baseline down to the baseline. For
        // size 20 and base_y 16 it runs from y = 2 to y = 16. Beyond those ends cairo's default
        // padding repeats the end colours.
        cairo_pattern_t *p = cairo_pattern_create_linear(0, style.base_y - style.size * 0.7, 0, style.base_y);
        cairo_pattern_add_color_stop_rgba(p, 0, style.top.r, style.top.g, style.top.b, style.top.a);
        cairo_pattern_add_color_stop_rgba(p, 1, style.bottom.r, style.bottom.g, style.bottom.b, style.bottom.a);
        cairo_set_source(cr, p);
        // Dropping our reference here is fine because the source set on cr keeps the pattern
        // alive.
        cairo_pattern_destroy(p);
        cairo_fill(cr);
        glyph_outline_bevel(cr, path, style.light, style.dark, 1.2);
    } else if (style.kind == GLYPH_LIGHT) {
        glyph_outline_shadow(cr, path, style.shadow, 1, 1.5, 1);
        cairo_append_path(cr, path);
        set_rgba(cr, style.fill);
        cairo_fill(cr);
    } else {
        cairo_append_path(cr, path);
        set_rgba(cr, style.fill);
        cairo_fill(cr);
    }
}

void glyph_outline_blur(cairo_surface_t *s, int radius)
{
    if (radius <= 0) return;
    // cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    if (w <= 0 || h <= 0 || !data) return;
    const int win = 2 * radius + 1;
    // (sum + win / 2) / win for every sum a window of bytes can make.
    std::vector<uint8_t> mean(size_t(255 * win + 1));
    // Because a window of win bytes sums to at most 255 × win, every running sum is a valid index
    // into this table. With radius 1 (win 3) the table has 766 entries, and a sum of 4 maps to (4
    // + 1) / 3 = 1.
    for (size_t v = 0; v < mean.size(); v++) mean[v] = uint8_t((int(v) + win / 2) / win);
    // Each pass is a running sum over a window of `win` pixels, the pixels
    // beyond the image counting as zero: along each row, then down each
    // column (all columns of a row at once, so memory is read in order).
    std::vector<uint8_t> line(size_t(w + 2 * radius) * 4);
    auto rows = [&] {
        for (int y = 0; y < h; y++) {
            uint8_t *row = data + size_t(y) * size_t(stride);
            // The row is copied into the middle of line. The radius pixels on each side are never
            // written, so they stay zero for every row. The output is written back into the image
            // while its inputs are read from the copy.
            std::memcpy(&line[size_t(radius) * 4], row, size_t(w) * 4);
            int sum[4] = {0, 0, 0, 0};
            // The sum is primed with the left padding and the first radius pixels. Each x then
            // adds the pixel radius to its right, writes the mean, and removes the pixel radius to
            // its left.
            for (int i = 0; i < 2 * radius; i++)
                for (int c = 0; c < 4; c++) sum[c] += line[size_t(i) * 4 + size_t(c)];
            for (int x = 0; x < w; x++) {
                const uint8_t *in = &line[size_t(x + 2 * radius) * 4], *out = &line[size_t(x) * 4];
                for (int c = 0; c < 4; c++) {
                    sum[c] += in[c];
                    row[x * 4 + c] = mean[size_t(sum[c])];
                    sum[c] -= out[c];
                }
            }
        }
    };
    std::vector<int> sums(size_t(w) * 4);
    std::vector<uint8_t> column(size_t(h + 2 * radius) * size_t(stride));
    auto columns = [&] {
        // A copy with `radius` zero rows above and below.
        std::memcpy(&column[size_t(radius) * size_t(stride)], data, size_t(h) * size_t(stride));
        std::fill(sums.begin(), sums.end(), 0);
        auto add_row = [&](int r, int sign) {
            const uint8_t *p = &column[size_t(r) * size_t(stride)];
            // Each sum covers one byte position across a run of rows, w × 4 bytes wide, so all
            // channels of a row are summed together.
            for (size_t i = 0; i < sums.size(); i++) sums[i] += sign * p[i];
        };
        for (int r = 0; r < 2 * radius; r++) add_row(r, 1);
        for (int y = 0; y < h; y++) {
            add_row(y + 2 * radius, 1);
            uint8_t *row = data + size_t(y) * size_t(stride);
            for (size_t i = 0; i < sums.size(); i++) row[i] = mean[size_t(sums[i])];
            add_row(y, -1);
        }
    };
    // Three row-and-column passes of the box filter approximate a Gaussian blur.
    for (int k = 0; k < 3; k++) {
        rows();
        columns();
    }
    cairo_surface_mark_dirty(s);
}

void glyph_outline_encode(const GlyphOutlineSet &set, std::vector<uint8_t> &out)
{
    // The output is cleared first, so out holds this set's bytes alone.
    out.clear();
    for (char c : {'Z', 'G', 'O', '1'}) out.push_back(uint8_t(c));
    put_u32(out, set.cell_w);
    put_u32(out, set.cell_h);
    put_u32(out, set.style.kind);
    put_f32(out, set.style.size);
    put_f32(out, set.style.base_y);
    for (GlyphRgba GlyphStyle::*c : COLOURS) {
        const GlyphRgba &v = set.style.*c;
        for (double x : {v.r, v.g, v.b, v.a}) put_f32(out, x);
    }
    put_u32(out, uint32_t(set.glyphs.size()));
    for (const GlyphOutline &g : set.glyphs) {
        put_u32(out, g.code);
        uint32_t elements = 0;
        // Elements are counted by stepping over each header's length, which spans the header plus
        // its points. The count is needed before the elements themselves are written.
        for (size_t i = 0; i < g.path.size(); i += size_t(g.path[i].header.length)) elements++;
        put_u32(out, elements);
        for (size_t i = 0; i < g.path.size(); i += size_t(g.path[i].header.length)) {
            int kind = 0;
            while (kind < 4 && TYPE_OF[kind] != g.path[i].header.type) kind++;
            out.push_back(uint8_t(kind));
            for (int k = 1; k <= POINTS_OF[kind]; k++) {
                put_f32(out, g.path[i + size_t(k)].point.x);
                put_f32(out, g.path[i + size_t(k)].point.y);
            }
        }
    }
}

int glyph_outline_decode(const uint8_t *bytes, size_t n, GlyphOutlineSet &out)
{
    // out is reset first and only takes the new set once every check has passed, so a failed read
    // leaves out empty.
    out = GlyphOutlineSet{};
    if (!bytes || n < 4 || std::memcmp(bytes, "ZGO1", 4) != 0) return 0;
    Reader r{bytes + 4, n - 4};
    GlyphOutlineSet set;
    set.cell_w = r.u32();
    set.cell_h = r.u32();
    set.style.kind = r.u32();
    set.style.size = r.f32();
    set.style.base_y = r.f32();
    for (GlyphRgba GlyphStyle::*c : COLOURS) {
        GlyphRgba &v = set.style.*c;
        // Colour channels are clamped into 0..1. This is unlike the coordinates, which are only
        // required to be finite and within ±1e6.
        for (double *x : {&v.r, &v.g, &v.b, &v.a}) *x = std::clamp(r.f32(), 0.0, 1.0);
    }
    uint32_t count = r.u32();
    // All header reads are checked together through ok, and failed reads return 0, which the
    // zero-cell and size checks also reject. The glyph count is capped before resize, so a large
    // count cannot allocate a large vector.
    if (!r.ok || set.cell_w == 0 || set.cell_h == 0 || set.cell_w > MAX_CELL || set.cell_h > MAX_CELL ||
        set.style.kind > GLYPH_GOLD || !(set.style.size > 0) || set.style.size > MAX_CELL || count > MAX_GLYPHS)
        return 0;
    set.glyphs.resize(count);
    for (GlyphOutline &g : set.glyphs) {
        g.code = r.u32();
        uint32_t elements = r.u32();
        // Every element takes at least its kind byte, so a count larger than the remaining bytes
        // cannot be satisfied and is rejected before any element is read.
        if (!r.ok || elements > MAX_ELEMENTS || elements > r.left) return 0;
        for (uint32_t e = 0; e < elements && r.ok; e++) {
            uint8_t kind = r.u8();
            if (kind > 3) return 0;
            cairo_path_data_t head;
            head.header.type = TYPE_OF[kind];
            // The header's length counts the header itself plus its points, matching how cairo and
            // encode step through a path.
            head.header.length = 1 + POINTS_OF[kind];
            g.path.push_back(head);
            for (int k = 0; k < POINTS_OF[kind]; k++) {
                cairo_path_data_t pt;
                pt.point.x = r.f32();
                pt.point.y = r.f32();
                g.path.push_back(pt);
            }
        }
        if (!r.ok) return 0;
    }
    // Bytes left over after the last glyph make the file invalid.
    if (r.left != 0) return 0;
    out = std::move(set);
    return 1;
}

cairo_surface_t *glyph_outline_raster(const GlyphOutlineSet &set, uint32_t code, int w, int h)
{
    // The size limit also keeps w and h within the range cairo accepts for image surfaces.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || !set.cell_w || !set.cell_h) return nullptr;
    const GlyphOutline *glyph = nullptr;
    for (const GlyphOutline &g : set.glyphs)
        if (g.code == code) glyph = &g;
    if (!glyph) return nullptr;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // The cell is stretched to w × h through the device scale. A 16 × 20 cell drawn at 29 × 36
    // gets scales of 1.8125 and 1.8, so paint can work in design units.
    cairo_surface_set_device_scale(s, double(w) / set.cell_w, double(h) / set.cell_h);
    cairo_t *cr = cairo_create(s);
    // This wraps the stored elements without copying them. The const_cast is needed only because
    // cairo_path_t's data field is not const; appending the path reads it.
    cairo_path_t path{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t *>(glyph->path.data()),
                      int(glyph->path.size())};
    // A glyph with an empty path still yields an image, a fully transparent one.
    if (!glyph->path.empty()) glyph_outline_paint(cr, set.style, &path);
    cairo_destroy(cr);
    // Flushed so the caller can read the pixels directly.
    cairo_surface_flush(s);
    return s;
}
