#include "platform/graphics/detail/Blur.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace CoreGraphics::detail {

namespace {

// One pass of a box blur of width 2r+1 over a line of `count` values `step` apart.
void boxBlurLine(uint8_t* line, int count, ptrdiff_t step, int r, std::vector<uint8_t>& scratch)
{
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * step];
    int width = 2 * r + 1;
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < count) ? scratch[size_t(i)] : 0;
    for (int i = 0; i < count; ++i) {
        line[i * step] = uint8_t((sum + width / 2) / width);
        int leaving = i - r;
        int entering = i + r + 1;
        sum += (entering < count ? scratch[size_t(entering)] : 0) -
               (leaving >= 0 ? scratch[size_t(leaving)] : 0);
    }
}

} // namespace

void blurA8(cairo_surface_t* surface, Float sigma)
{
    // The box radius whose three passes have the Gaussian's variance.
    int r = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (r <= 0)
        return;
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlurLine(data + ptrdiff_t(y) * stride, w, 1, r, scratch);
        for (int x = 0; x < w; ++x)
            boxBlurLine(data + x, h, stride, r, scratch);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace CoreGraphics::detail
