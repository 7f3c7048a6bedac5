// zeb-sharpness: how sharp a picture's edges are, against a reference.
//
//   zeb-sharpness PICTURE.png [REFERENCE.png]
//
// The edge sharpness of a picture is the mean of the strongest 1% of its
// Sobel gradient magnitudes, taken on the luminance (0.299 R + 0.587 G +
// 0.114 B, 0..255) of every pixel that has a full 3x3 neighbourhood. A blur
// spreads each edge over more pixels and lowers its steepest gradients, so
// the figure falls with blur; it does not depend on how much of the picture
// is edge, only on how steep the steepest edges are.
//
// Prints "sharpness S" for one picture; with a reference, "sharpness S
// reference R ratio S/R". Exit status 0, or 2 for bad arguments or a file
// that cannot be read.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double TOP_SHARE = 0.01;

bool sharpness(const char *path, double *out)
{
    cairo_surface_t *s = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zeb-sharpness: cannot read %s\n", path);
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    std::vector<float> lum(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++) {
        const auto *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; x++) {
            uint32_t p = row[x];
            lum[size_t(y) * size_t(w) + size_t(x)] =
                0.299f * float((p >> 16) & 255) + 0.587f * float((p >> 8) & 255) + 0.114f * float(p & 255);
        }
    }
    cairo_surface_destroy(s);
    if (w < 3 || h < 3) {
        *out = 0;
        return true;
    }
    std::vector<float> grad;
    grad.reserve(size_t(w - 2) * size_t(h - 2));
    auto at = [&](int x, int y) { return lum[size_t(y) * size_t(w) + size_t(x)]; };
    for (int y = 1; y < h - 1; y++) {
        for (int x = 1; x < w - 1; x++) {
            float gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                       (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            float gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
                       (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            grad.push_back(std::sqrt(gx * gx + gy * gy));
        }
    }
    size_t top = std::max<size_t>(1, size_t(double(grad.size()) * TOP_SHARE));
    std::nth_element(grad.begin(), grad.begin() + std::ptrdiff_t(top), grad.end(), std::greater<float>());
    double sum = 0;
    for (size_t i = 0; i < top; i++) sum += grad[i];
    *out = sum / double(top);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: zeb-sharpness PICTURE.png [REFERENCE.png]\n");
        return 2;
    }
    double s = 0, r = 0;
    if (!sharpness(argv[1], &s)) return 2;
    if (argc == 2) {
        std::printf("sharpness %.2f\n", s);
        return 0;
    }
    if (!sharpness(argv[2], &r)) return 2;
    std::printf("sharpness %.2f reference %.2f ratio %.3f\n", s, r, r > 0 ? s / r : 0.0);
    return 0;
}
