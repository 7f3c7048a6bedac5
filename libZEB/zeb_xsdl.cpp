// Pixel access, blits and the software blend modes.
#include "zeb_xsdl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "zeb_util.h"

// There is no bounds check. Callers keep x and y inside the surface and hold the lock where SDL
// requires it.
static inline uint8_t *pixel_address(const SDL_Surface *s, int x, int y)
{
    return static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// Each channel is masked, shifted down, then shifted up by its loss. With 565 red (mask 0xF800,
// shift 11, loss 3), the value 0xFFFF gives 31 << 3 = 248. A format with no alpha mask reads alpha
// 0.
static inline XsdlPixel pixel_split(const SDL_PixelFormat *f, uint32_t v)
{
    return XsdlPixel{uint8_t(((v & f->Rmask) >> f->Rshift) << f->Rloss),
                     uint8_t(((v & f->Gmask) >> f->Gshift) << f->Gloss),
                     uint8_t(((v & f->Bmask) >> f->Bshift) << f->Bloss),
                     uint8_t(((v & f->Amask) >> f->Ashift) << f->Aloss)};
}

// The inverse of pixel_split: the low bits lost to the format are dropped. The mask keeps a
// channel the format lacks, such as alpha with Amask 0, out of the stored value.
static inline uint32_t pixel_join(const SDL_PixelFormat *f, XsdlPixel p)
{
    return ((uint32_t(p.r >> f->Rloss) << f->Rshift) & f->Rmask) |
           ((uint32_t(p.g >> f->Gloss) << f->Gshift) & f->Gmask) |
           ((uint32_t(p.b >> f->Bloss) << f->Bshift) & f->Bmask) |
           ((uint32_t(p.a >> f->Aloss) << f->Ashift) & f->Amask);
}

static inline uint32_t pixel_read_raw(const SDL_Surface *s, int x, int y)
{
    const uint8_t *p = pixel_address(s, x, y);
    // Any size other than 2 is read as 4 bytes. Callers check pixel_size_known first.
    if (s->format->BytesPerPixel == 2) return *reinterpret_cast<const uint16_t *>(p);
    return *reinterpret_cast<const uint32_t *>(p);
}

static inline void pixel_write_raw(SDL_Surface *s, int x, int y, uint32_t v)
{
    uint8_t *p = pixel_address(s, x, y);
    if (s->format->BytesPerPixel == 2)
        *reinterpret_cast<uint16_t *>(p) = uint16_t(v);
    else
        *reinterpret_cast<uint32_t *>(p) = v;
}

static inline bool pixel_size_known(const SDL_Surface *s)
{
    return s->format->BytesPerPixel == 2 || s->format->BytesPerPixel == 4;
}

// Unhandled sizes, such as 3-byte pixels, give the fixed grey 127 in every component instead of
// reading memory.
XsdlPixel pixel_get(const SDL_Surface *s, int x, int y)
{
    if (!pixel_size_known(s)) return XsdlPixel{127, 127, 127, 127};
    return pixel_split(s->format, pixel_read_raw(s, x, y));
}

void pixel_put(SDL_Surface *s, int x, int y, XsdlPixel p)
{
    if (!pixel_size_known(s)) return;
    pixel_write_raw(s, x, y, pixel_join(s->format, p));
}

// The lowest of bits 1, 2, 4 wins. For example, 3 gives 1, 6 gives 2, 12 gives 4, and 8 gives 0.
int blend_select(int blend)
{
    if (blend & 1) return 1;
    if (blend & 2) return 2;
    if (blend & 4) return 4;
    return 0;
}

// The caller passes the source channel already scaled by its alpha, for example (200 * 128) >> 8 =
// 100.
static inline uint8_t blend_additive(uint8_t d, unsigned add)
{
    unsigned c = d + add;
    return uint8_t(c > 255 ? 255 : c);
}

static inline uint8_t blend_multiply(uint8_t d, unsigned s)
{
    // Uses >> 8 rather than / 255, so a full 255 source still darkens by a step: 200 becomes (200
    // * 255) >> 8 = 199.
    return uint8_t((d * s) >> 8);
}

static inline uint8_t blend_dodge(uint8_t d, unsigned s)
{
    // 255 would divide by zero, so it maps straight to white. Worked values: d 100 with s 100
    // gives 25600 / 155 = 165, and d 128 with s 128 gives 258, clamped to 255.
    if (s == 255) return 255;
    unsigned c = (d * 256u) / (255u - s);
    return uint8_t(c > 255 ? 255 : c);
}

// Locks both surfaces where SDL requires it; false (and nothing held) when a
// lock fails.
static bool lock_pair(SDL_Surface *a, SDL_Surface *b)
{
    if (SDL_MUSTLOCK(a) && SDL_LockSurface(a) < 0) return false;
    // The b != a test keeps the same surface from being locked twice when it is both source and
    // target.
    if (b != a && SDL_MUSTLOCK(b) && SDL_LockSurface(b) < 0) {
        if (SDL_MUSTLOCK(a)) SDL_UnlockSurface(a);
        return false;
    }
    return true;
}

static void unlock_pair(SDL_Surface *a, SDL_Surface *b)
{
    // Unlocks in the reverse order of lock_pair.
    if (b != a && SDL_MUSTLOCK(b)) SDL_UnlockSurface(b);
    if (SDL_MUSTLOCK(a)) SDL_UnlockSurface(a);
}

// The format's masks, shifts and losses held in locals, so that pixel writes
// cannot make the compiler read them again.
struct FormatCopy {
    uint32_t mask[4];
    uint8_t shift[4], loss[4];

    explicit FormatCopy(const SDL_PixelFormat *f)
        : mask{f->Rmask, f->Gmask, f->Bmask, f->Amask},
          shift{f->Rshift, f->Gshift, f->Bshift, f->Ashift},
          loss{f->Rloss, f->Gloss, f->Bloss, f->Aloss}
    {
    }

    XsdlPixel split(uint32_t v) const
    {
        return XsdlPixel{uint8_t(((v & mask[0]) >> shift[0]) << loss[0]),
                         uint8_t(((v & mask[1]) >> shift[1]) << loss[1]),
                         uint8_t(((v & mask[2]) >> shift[2]) << loss[2]),
                         uint8_t(((v & mask[3]) >> shift[3]) << loss[3])};
    }

    uint32_t join(XsdlPixel p) const
    {
        return ((uint32_t(p.r >> loss[0]) << shift[0]) & mask[0]) |
               ((uint32_t(p.g >> loss[1]) << shift[1]) & mask[1]) |
               ((uint32_t(p.b >> loss[2]) << shift[2]) & mask[2]) |
               ((uint32_t(p.a >> loss[3]) << shift[3]) & mask[3]);
    }
};

// x counts pixels, not bytes, and row is the start of a pixel row.
template <int Bpp>
static inline uint32_t row_read(const uint8_t *row, int x)
{
    if constexpr (Bpp == 2)
        return reinterpret_cast<const uint16_t *>(row)[x];
    else
        return reinterpret_cast<const uint32_t *>(row)[x];
}

template <int Bpp>
static inline void row_write(uint8_t *row, int x, uint32_t v)
{
    if constexpr (Bpp == 2)
        reinterpret_cast<uint16_t *>(row)[x] = uint16_t(v);
    else
        reinterpret_cast<uint32_t *>(row)[x] = v;
}

// Blends the clipped area. SrcBpp 0 stands for a pixel size pixel_get does
// not handle (every source pixel reads 127 in all four components).
template <int Mode, int SrcBpp, int DstBpp>
static void blend_area(SDL_Surface *source, SDL_Surface *target, int sx, int sy, int dx, int dy,
                       int w, int h)
{
    // The formats are copied once per call rather than once per pixel.
    const FormatCopy sf(source->format), tf(target->format);
    for (int row = 0; row < h; row++) {
        // Rows are found by pitch, which can be wider than w times the pixel size.
        const uint8_t *srow = static_cast<const uint8_t *>(source->pixels) + (sy + row) * source->pitch;
        uint8_t *trow = static_cast<uint8_t *>(target->pixels) + (dy + row) * target->pitch;
        for (int col = 0; col < w; col++) {
            XsdlPixel s;
            if constexpr (SrcBpp == 0)
                s = XsdlPixel{127, 127, 127, 127};
            else
                s = sf.split(row_read<SrcBpp>(srow, sx + col));
            // Transparent source pixels leave the target pixel untouched, alpha included.
            if (s.a == 0) continue;
            XsdlPixel d = tf.split(row_read<DstBpp>(trow, dx + col));
            if constexpr (Mode == 1) {
                // Additive is the only mode that weighs the source by its alpha. Multiply and
                // dodge use alpha only through the skip above.
                d.r = blend_additive(d.r, (s.r * s.a) >> 8);
                d.g = blend_additive(d.g, (s.g * s.a) >> 8);
                d.b = blend_additive(d.b, (s.b * s.a) >> 8);
            } else if constexpr (Mode == 2) {
                d.r = blend_multiply(d.r, s.r);
                d.g = blend_multiply(d.g, s.g);
                d.b = blend_multiply(d.b, s.b);
            } else {
                d.r = blend_dodge(d.r, s.r);
                d.g = blend_dodge(d.g, s.g);
                d.b = blend_dodge(d.b, s.b);
            }
            // d.a is still the target's own alpha, so the target keeps its alpha.
            row_write<DstBpp>(trow, dx + col, tf.join(d));
        }
    }
}

template <int Mode, int DstBpp>
static void blend_area_by_source(SDL_Surface *source, SDL_Surface *target, int sx, int sy, int dx,
                                 int dy, int w, int h)
{
    // Picks the compiled variant for the source pixel size. Any size other than 2 or 4 uses
    // variant 0, the fixed grey source.
    switch (source->format->BytesPerPixel) {
    case 2: blend_area<Mode, 2, DstBpp>(source, target, sx, sy, dx, dy, w, h); break;
    case 4: blend_area<Mode, 4, DstBpp>(source, target, sx, sy, dx, dy, w, h); break;
    default: blend_area<Mode, 0, DstBpp>(source, target, sx, sy, dx, dy, w, h); break;
    }
}

template <int Mode>
static void blend_area_by_formats(SDL_Surface *source, SDL_Surface *target, int sx, int sy, int dx,
                                  int dy, int w, int h)
{
    // Targets of other pixel sizes take no writes.
    switch (target->format->BytesPerPixel) {
    case 2: blend_area_by_source<Mode, 2>(source, target, sx, sy, dx, dy, w, h); break;
    case 4: blend_area_by_source<Mode, 4>(source, target, sx, sy, dx, dy, w, h); break;
    default: break;
    }
}

void blit_blend(SDL_Surface *source, SDL_Surface *target, int x, int y, int blend)
{
    if (!source || !target) zeb_fatal("_xSDL_calc_src_dest_rects: passed NULL surface(s).");
    int mode = blend_select(blend);
    if (!mode) return;
    // A failed lock draws nothing and leaves nothing locked. Mode 0 has already returned before
    // any lock is taken.
    if (!lock_pair(source, target)) return;
    // The source rectangle is the whole source, cut where the destination
    // runs past the target's clip rectangle.
    const SDL_Rect &clip = target->clip_rect;
    int sx = 0, sy = 0, w = source->w, h = source->h, dx = x, dy = y;
    // For example, a 4x4 source at (-2, -2) with clip (0, 0, 4, 4) starts at source (2, 2). It
    // becomes 2x2 and lands at (0, 0).
    if (dx < clip.x) {
        sx += clip.x - dx;
        w -= clip.x - dx;
        dx = clip.x;
    }
    if (dy < clip.y) {
        sy += clip.y - dy;
        h -= clip.y - dy;
        dy = clip.y;
    }
    // A source lying wholly right of or below the clip ends with w or h below 1.
    if (dx + w > clip.x + clip.w) w = clip.x + clip.w - dx;
    if (dy + h > clip.y + clip.h) h = clip.y + clip.h - dy;
    // Nothing is drawn when the area is empty, but the unlock below still runs.
    if (w >= 1 && h >= 1) {
        if (mode == 1)
            blend_area_by_formats<1>(source, target, sx, sy, dx, dy, w, h);
        else if (mode == 2)
            blend_area_by_formats<2>(source, target, sx, sy, dx, dy, w, h);
        else
            blend_area_by_formats<4>(source, target, sx, sy, dx, dy, w, h);
    }
    unlock_pair(source, target);
}

// The colour is 0xRRGGBBAA. For example, 0x0A141EFF gives R 10, G 20, B 30, A 255.
void fill_blend(SDL_Rect rect, SDL_Surface *target, uint32_t colour, int blend)
{
    if (!target) return;
    uint8_t R = uint8_t(colour >> 24), G = uint8_t(colour >> 16), B = uint8_t(colour >> 8),
            A = uint8_t(colour);
    if (blend != 1 && blend != 2 && blend != 4) {
        // The plain fill maps the alpha too, so the target takes the colour's alpha. SDL_FillRect
        // itself keeps to the clip rectangle.
        SDL_FillRect(target, &rect, SDL_MapRGBA(target->format, R, G, B, A));
        return;
    }
    const SDL_Rect &clip = target->clip_rect;
    // The area drawn is the rectangle cut to the clip rectangle.
    int x0 = std::max(int(clip.x), int(rect.x)), y0 = std::max(int(clip.y), int(rect.y));
    int x1 = std::min(int(clip.x) + int(clip.w), int(rect.x) + int(rect.w));
    int y1 = std::min(int(clip.y) + int(clip.h), int(rect.y) + int(rect.h));
    // A is tested only against 0. Otherwise it does not weigh the colour, so 0x10101080 still adds
    // 16.
    if (x1 <= x0 || y1 <= y0 || A == 0) return;
    if (blend == 1 && R == 0 && G == 0 && B == 0) return;
    // Skipping white multiply keeps pixels exact; running it would turn 200 into (200 * 255) >> 8
    // = 199.
    if (blend == 2 && R == 255 && G == 255 && B == 255) return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) < 0) return;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            // Per-pixel access through the format. Targets of unhandled sizes read grey and ignore
            // the writes, so they end unchanged.
            XsdlPixel d = pixel_get(target, x, y);
            if (blend == 1) {
                d.r = blend_additive(d.r, R);
                d.g = blend_additive(d.g, G);
                d.b = blend_additive(d.b, B);
            } else if (blend == 2) {
                d.r = blend_multiply(d.r, R);
                d.g = blend_multiply(d.g, G);
                d.b = blend_multiply(d.b, B);
            } else {
                d.r = blend_dodge(d.r, R);
                d.g = blend_dodge(d.g, G);
                d.b = blend_dodge(d.b, B);
            }
            pixel_put(target, x, y, d);
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void xsdl_blit(SDL_Surface *source, SDL_Surface *target, int x, int y)
{
    if (!source || !target) return;
    // Coordinates are cut to SDL's 16-bit rectangle fields. SDL may write the clipped rectangle
    // back into this local, which is then discarded.
    SDL_Rect dest{Sint16(x), Sint16(y), 0, 0};
    SDL_BlitSurface(source, nullptr, target, &dest);
}

// ---------------------------------------------------------------------------
// Resampling

namespace {

// Catmull-Rom: sharp, interpolating, with a small overshoot that the
// conversion back to bytes clamps.
float cubic_weight(float x)
{
    // The weight is 1 at 0 and 0 at 1 and 2. At 0.5 it is 0.5625, and at 1.5 it is the small
    // negative lobe -0.0625.
    x = std::fabs(x);
    if (x < 1.0f) return 1.5f * x * x * x - 2.5f * x * x + 1.0f;
    if (x < 2.0f) return -0.5f * x * x * x + 2.5f * x * x - 4.0f * x + 2.0f;
    return 0.0f;
}

// For each output position, the first source index and its weights
// (normalised), `taps` of them.
struct Taps {
    std::vector<int> first;
    std::vector<float> weights;
    std::vector<int> index;  // the source index of each tap, held to the edges
    int taps;
};

// Enlarging 100 to 200 gives scale 2, stretch 1, support 2 and 4 taps. Shrinking 200 to 100 gives
// scale 0.5, stretch 2, support 4 and 8 taps.
Taps taps_for(int in, int out)
{
    Taps t;
    float scale = float(out) / float(in);
    float stretch = scale < 1.0f ? 1.0f / scale : 1.0f;
    float support = 2.0f * stretch;
    // The kernel is zero at its support's ends, so 2 * support taps from
    // the first index past centre - support cover it.
    t.taps = int(std::ceil(support * 2.0f));
    t.first.resize(size_t(out));
    t.weights.assign(size_t(out) * size_t(t.taps), 0.0f);
    for (int o = 0; o < out; o++) {
        // Maps the output pixel's centre into source coordinates. For output 0 at scale 2: 0.5 / 2
        // - 0.5 = -0.25, so first is floor(-2.25) + 1 = -2 and the taps cover -2 to 1.
        float centre = (float(o) + 0.5f) / scale - 0.5f;
        int first = int(std::floor(centre - support)) + 1;
        t.first[size_t(o)] = first;
        float *w = &t.weights[size_t(o) * size_t(t.taps)];
        float sum = 0.0f;
        for (int k = 0; k < t.taps; k++) {
            // Distances are divided by stretch, so when shrinking the kernel spreads over stretch
            // times as many source pixels.
            w[k] = cubic_weight((float(first + k) - centre) / stretch);
            sum += w[k];
        }
        // Normalising makes the weights sum to 1, so a flat colour stays flat even at the image
        // edges.
        if (sum != 0.0f)
            for (int k = 0; k < t.taps; k++) w[k] /= sum;
    }
    t.index.resize(t.weights.size());
    for (int o = 0; o < out; o++)
        for (int k = 0; k < t.taps; k++)
            t.index[size_t(o) * size_t(t.taps) + size_t(k)] = std::clamp(t.first[size_t(o)] + k, 0, in - 1);
    return t;
}

inline uint8_t to_byte(float v)
{
    // Rounds and clamps the filter's overshoot. For example, -3 gives 0, 300 gives 255 and 254.6
    // gives 255.
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : uint8_t(v + 0.5f);
}

}  // namespace

namespace {

// How the resampler reads a source: 32-bit R, G, B, A in memory order,
// 24-bit R, G, B, or neither (converted to the first).
enum SourceLayout { SOURCE_RGBA, SOURCE_RGB, SOURCE_OTHER };

SourceLayout layout_of(const SDL_PixelFormat *f)
{
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    const uint32_t r4 = 0xFF000000, g4 = 0x00FF0000, b4 = 0x0000FF00, r3 = 0xFF0000, g3 = 0x00FF00, b3 = 0x0000FF;
#else
    // The masks depend on byte order, so that a match means the bytes in memory are R, G, B (then
    // A) on either kind of machine.
    const uint32_t r4 = 0x000000FF, g4 = 0x0000FF00, b4 = 0x00FF0000, r3 = 0x0000FF, g3 = 0x00FF00, b3 = 0xFF0000;
#endif
    // Palette formats are excluded because their pixels are indices, not colours.
    if (f->BytesPerPixel == 4 && f->Rmask == r4 && f->Gmask == g4 && f->Bmask == b4 && !f->palette)
        return SOURCE_RGBA;
    if (f->BytesPerPixel == 3 && f->Rmask == r3 && f->Gmask == g3 && f->Bmask == b3 && !f->palette)
        return SOURCE_RGB;
    return SOURCE_OTHER;
}

// Output rows [y0, y1) of the resampling: each source row the taps reach is
// turned into premultiplied floats and filtered horizontally once, into a
// ring of rows (the vertical taps move down monotonically), then filtered
// vertically and written back as straight colours in `out`'s format.
// Four floats, one pixel's premultiplied R, G, B and A, added and scaled as
// one (the compiler's vector type: one SSE register on x86-64).
typedef float Px __attribute__((vector_size(16)));

void resample_rows(const SDL_Surface *in, SourceLayout layout, bool opaque, const Taps &tx, const Taps &ty,
                   SDL_Surface *out, int y0, int y1)
{
    const int sw = in->w, w = out->w;
    // Source pixels are read as bytes: 3 per pixel for SOURCE_RGB, 4 otherwise.
    const int bpp = layout == SOURCE_RGB ? 3 : 4;
    // One output row needs ty.taps consecutive source rows. Taken modulo taps + 1 slots, those
    // rows never share a slot, so a row's taps cannot evict one another.
    const int ring = ty.taps + 1;
    std::vector<Px> rows(size_t(ring) * size_t(w));
    // -1 marks a slot that holds no row yet.
    std::vector<int> row_in_slot(size_t(ring), -1);
    std::vector<Px> src_row(static_cast<size_t>(sw));
    auto horizontal = [&](int y) -> const Px * {
        Px *dst = &rows[size_t(y % ring) * size_t(w)];
        // A row already filtered for the previous output row is reused rather than filtered again.
        if (row_in_slot[size_t(y % ring)] == y) return dst;
        row_in_slot[size_t(y % ring)] = y;
        const uint8_t *row = static_cast<const uint8_t *>(in->pixels) + size_t(y) * size_t(in->pitch);
        for (int x = 0; x < sw; x++) {
            const uint8_t *p = row + size_t(x) * size_t(bpp);
            // Opaque or 3-byte sources count as alpha 255. Otherwise the colour is scaled by alpha
            // / 255, so transparent pixels add no colour.
            float pa = opaque || bpp == 3 ? 255.0f : float(p[3]);
            float k = pa * (1.0f / 255.0f);
            src_row[size_t(x)] = Px{k * float(p[0]), k * float(p[1]), k * float(p[2]), pa};
        }
        for (int x = 0; x < w; x++) {
            const float *wt = &tx.weights[size_t(x) * size_t(tx.taps)];
            const int *at = &tx.index[size_t(x) * size_t(tx.taps)];
            Px acc = {0, 0, 0, 0};
            // Horizontal pass: the source x of each tap comes from the clamped index table, so no
            // bounds test is needed here.
            for (int k = 0; k < tx.taps; k++) acc += wt[k] * src_row[size_t(at[k])];
            dst[x] = acc;
        }
        return dst;
    };
    const SDL_PixelFormat *f = out->format;
    std::vector<Px> acc(static_cast<size_t>(w));
    for (int y = y0; y < y1; y++) {
        const float *wt = &ty.weights[size_t(y) * size_t(ty.taps)];
        const int *at = &ty.index[size_t(y) * size_t(ty.taps)];
        std::fill(acc.begin(), acc.end(), Px{0, 0, 0, 0});
        for (int k = 0; k < ty.taps; k++) {
            float fk = wt[k];
            // A zero weight skips its row, which is then not filtered at all.
            if (fk == 0.0f) continue;
            const Px *src = horizontal(at[k]);
            for (int x = 0; x < w; x++) acc[size_t(x)] += fk * src[x];
        }
        uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(out->pixels) + size_t(y) * size_t(out->pitch));
        for (int x = 0; x < w; x++) {
            const Px p = acc[size_t(x)];
            if (p[3] <= 0.5f) {
                // Pixels whose filtered alpha is at most 0.5 are written as 0, fully transparent,
                // which also avoids dividing by nearly zero below.
                row[x] = 0;
                continue;
            }
            // Undoes the premultiplication. A lone pixel (200, 100, 0, 128) holds red 200 * 128 /
            // 255, about 100.4, and 100.4 * 255 / 128 gives back 200.
            float un = 255.0f / p[3];
            // For opaque sources every filtered alpha is 255 times weights summing to 1, and 255
            // is written directly.
            uint32_t a = opaque ? 255 : to_byte(p[3]);
            // The bytes are placed by out's shifts. xsdl_resample_as only accepts 4-byte formats
            // for out.
            row[x] = uint32_t(to_byte(p[0] * un)) << f->Rshift | uint32_t(to_byte(p[1] * un)) << f->Gshift |
                     uint32_t(to_byte(p[2] * un)) << f->Bshift | a << f->Ashift;
        }
    }
}

// 32-bit pixels whose bytes are R, G, B, A in memory order.
SDL_PixelFormat rgba_bytes_format(void)
{
    // Zero-initialised, so every loss is 0 and there is no palette.
    SDL_PixelFormat rgba = {};
    rgba.BitsPerPixel = 32;
    rgba.BytesPerPixel = 4;
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    rgba.Rmask = 0xFF000000; rgba.Gmask = 0x00FF0000; rgba.Bmask = 0x0000FF00; rgba.Amask = 0x000000FF;
    rgba.Rshift = 24; rgba.Gshift = 16; rgba.Bshift = 8; rgba.Ashift = 0;
#else
    rgba.Rmask = 0x000000FF; rgba.Gmask = 0x0000FF00; rgba.Bmask = 0x00FF0000; rgba.Amask = 0xFF000000;
    rgba.Rshift = 0; rgba.Gshift = 8; rgba.Bshift = 16; rgba.Ashift = 24;
#endif
    rgba.alpha = 255;
    return rgba;
}

}  // namespace

SDL_Surface *xsdl_resample(SDL_Surface *source, int w, int h)
{
    SDL_PixelFormat rgba = rgba_bytes_format();
    // The result has bytes R, G, B, A in memory order.
    return xsdl_resample_as(source, w, h, &rgba);
}

SDL_Surface *xsdl_resample_as(SDL_Surface *source, int w, int h, const SDL_PixelFormat *format)
{
    // Returns nullptr for a missing surface or format, or for any size of zero or less.
    if (!source || !format || w <= 0 || h <= 0 || source->w <= 0 || source->h <= 0) return nullptr;
    if (format->BytesPerPixel != 4 || !format->Amask) return nullptr;
    // Opaque means no per-surface alpha flag and no alpha channel. Every source pixel then counts
    // as alpha 255.
    bool opaque = !(source->flags & SDL_SRCALPHA) && source->format->Amask == 0;
    // The source as it is when its bytes are R, G, B (A), else a converted copy.
    SourceLayout layout = layout_of(source->format);
    SDL_Surface *in = source;
    if (layout == SOURCE_OTHER) {
        SDL_PixelFormat rgba = rgba_bytes_format();
        in = SDL_ConvertSurface(source, &rgba, SDL_SWSURFACE);
        if (!in) return nullptr;
        layout = SOURCE_RGBA;
    } else if (SDL_MUSTLOCK(source) && SDL_LockSurface(source) < 0) {
        return nullptr;
    }
    SDL_Surface *out = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, format->Rmask, format->Gmask,
                                            format->Bmask, format->Amask);
    if (out) {
        // Taps are computed from the sizes of in, which match those of source.
        Taps tx = taps_for(in->w, w), ty = taps_for(in->h, h);
        // A large image is cut in two bands of rows, the lower one on a
        // second thread (each band filters the few source rows it reads).
        constexpr int64_t THREADED_PIXELS = 256 * 1024;
        // For example, 512 by 512 is exactly 256 * 1024 pixels and is split. The h >= 64 test
        // keeps very short, wide images on one thread.
        if (int64_t(w) * h >= THREADED_PIXELS && h >= 64) {
            int mid = h / 2;
            // Both threads only read in, tx and ty, which are passed by reference, and they write
            // disjoint rows of out. Each call keeps its own ring, so source rows near mid are
            // filtered by both.
            std::thread lower(resample_rows, in, layout, opaque, std::cref(tx), std::cref(ty), out, mid, h);
            resample_rows(in, layout, opaque, tx, ty, out, 0, mid);
            // The join comes before tx, ty and in can be released.
            lower.join();
        } else {
            resample_rows(in, layout, opaque, tx, ty, out, 0, h);
        }
    }
    // Frees the converted copy, or else unlocks the source locked above.
    if (in != source) SDL_FreeSurface(in);
    else if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    return out;
}
