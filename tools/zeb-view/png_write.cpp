// PNG writing with stored deflate blocks.
#include "png_write.h"

#include <cstdio>
#include <string>

#include <SDL/SDL.h>

uint32_t png_crc32(uint32_t crc, const uint8_t *data, size_t n)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t png_adler32(uint32_t adler, const uint8_t *data, size_t n)
{
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < n; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

static void put32(std::string &s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

static void chunk(std::string &out, const char *type, const std::string &data)
{
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, png_crc32(0, reinterpret_cast<const uint8_t *>(body.data()), body.size()));
}

int png_write_surface(SDL_Surface *surface, const char *path)
{
    if (!surface) return 0;
    const int w = surface->w, h = surface->h;
    // Raw scanlines: filter byte 0, then RGB.
    std::string raw;
    // Each scanline holds one filter byte and then three bytes per pixel, so an 800 by 600 frame
    // takes 600 × 2401 = 1,440,600 bytes.
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return 0;
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < h; y++) {
        raw += '\0';
        const uint8_t *row = static_cast<const uint8_t *>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < w; x++) {
            const uint8_t *p = row + x * bpp;
            Uint32 pixel = 0;
            switch (bpp) {
            case 1: pixel = *p; break;
            case 2: pixel = *reinterpret_cast<const Uint16 *>(p); break;
            case 3: pixel = Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16; break;
            default: pixel = *reinterpret_cast<const Uint32 *>(p); break;
            }
            Uint8 r, g, b;
            // SDL_GetRGB converts through the surface's own format, so any depth read above yields
            // 8-bit channels.
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            raw += char(r);
            raw += char(g);
            raw += char(b);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    // zlib stream of stored blocks.
    std::string z = "\x78\x01";
    const auto *bytes = reinterpret_cast<const uint8_t *>(raw.data());
    size_t at = 0;
    // A do-while emits at least one block, so the stream keeps its final block even when raw is
    // empty.
    do {
        // A stored block holds at most 65535 bytes; the 1,440,600 bytes above become 21 full
        // blocks and a last one of 64,365.
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + n == raw.size();
        // Only bit 0 (final block) is set; the zero block-type bits mean stored.
        z += char(last ? 1 : 0);
        z += char(n & 0xFF);
        z += char(n >> 8);
        // The length is written low byte first, followed by its one's complement.
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // The checksum covers the uncompressed bytes and ends the zlib stream, big-endian.
    put32(z, png_adler32(1, bytes, raw.size()));

    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // Bit depth 8, colour type 2, and zero compression, filter and interlace methods.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");

    // The PNG goes to path plus ".tmp" and is renamed over path only after it is written and
    // closed; on failure the temporary file is removed.
    const std::string tmp = std::string(path) + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) return 0;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return 0;
    }
    return 1;
}
