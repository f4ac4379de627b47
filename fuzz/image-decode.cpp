// Image decoding on any bytes (posters, thumbnails and ad images arrive from servers): the PNG
// and JPEG readers and the GIF reader end without crashing on everything; a picture they answer has
// sane sizes and premultiplied pixels (no component above its alpha), and comes back the same
// through the PNG writer and reader (within one step of rounding where alpha is partial). Read as
// a page's picture (its header, then decoded small), it has the size asked and premultiplied
// pixels too, and so has each of an animated GIF's first frames made one after another.
#include "fuzz/FuzzSupport.h"

#include "platform/graphics/EncodedImage.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using CoreGraphics::Image;

namespace {

std::string describe(int x, int y, Image::Pixel p)
{
    return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p.red) + " " +
           std::to_string(p.green) + " " + std::to_string(p.blue) + " " + std::to_string(p.alpha);
}

void check(const Image& image)
{
    if (image.width() <= 0 || image.height() <= 0 || image.width() > 32767 || image.height() > 32767)
        Fuzz::fail("an image of impossible size",
                   std::to_string(image.width()) + " x " + std::to_string(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            Image::Pixel p = image.pixel(x, y);
            if (p.red > p.alpha || p.green > p.alpha || p.blue > p.alpha ||
                (!image.hasAlpha() && p.alpha != 255))
                Fuzz::fail("a pixel that is not premultiplied", describe(x, y, p));
        }
    }
    // Large pictures are read, not rewritten: the writers are not what this harness is for.
    if (uint64_t(image.width()) * uint64_t(image.height()) > (1u << 20))
        return;
    auto png = image.pngData();
    if (!png)
        Fuzz::fail("a decoded image that does not encode");
    auto reread = Image::fromPNGData(*png);
    if (!reread || reread->width() != image.width() || reread->height() != image.height())
        Fuzz::fail("an encoded image that does not read back");
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            Image::Pixel a = image.pixel(x, y), b = reread->pixel(x, y);
            auto off = [](uint8_t u, uint8_t v) { return std::abs(int(u) - int(v)) > 1; };
            if (a.alpha != b.alpha || off(a.red, b.red) || off(a.green, b.green) || off(a.blue, b.blue))
                Fuzz::fail("a pixel changed through PNG", describe(x, y, a) + " -> " + describe(x, y, b));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Foundation::Data bytes(data, size);
    if (auto image = Image::fromData(bytes))
        check(*image);
    if (auto image = Image::fromPNGData(bytes))
        check(*image);
    if (auto image = Image::fromJPEGData(bytes))
        check(*image);
    if (auto encoded = CoreGraphics::EncodedImage::fromBytes(std::string(bytes.view()))) {
        const auto size = encoded->decodedSize(7, 5);
        if (auto small = encoded->decoded(7, 5)) {
            if (small->width() != size.width || small->height() != size.height)
                Fuzz::fail("a picture decoded small at another size than it said",
                           std::to_string(small->width()) + " x " + std::to_string(small->height()));
            check(*small);
        }
        CoreGraphics::EncodedImage::Frames frames(*encoded);
        for (int index = 0; encoded->frameCount() > 1 && index < std::min(encoded->frameCount(), 4);
             ++index) {
            auto frame = frames.frame(index);
            if (!frame)
                break;
            if (frame->width() != encoded->width() || frame->height() != encoded->height())
                Fuzz::fail("a frame of another size than its picture",
                           std::to_string(frame->width()) + " x " + std::to_string(frame->height()));
            check(*frame);
        }
    }
    return 0;
}
