#include "demo/PngImage.h"

#include "platform/foundation/Exception.h"

#include <zlib.h>

#include <vector>

namespace Demo {

namespace {

void putBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

void putChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

} // namespace

std::string PngImage::draw(uint32_t width, uint32_t height, std::array<uint8_t, 3> colour)
{
    // Raw scan lines: a filter byte (0, none) before each row of RGB pixels.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        bool band = y >= height * 2 / 5 && y < height * 3 / 5;
        for (uint32_t x = 0; x < width; ++x)
            for (uint8_t channel : colour) {
                // From the colour at the top to 55% of it at the bottom; the band is lighter.
                unsigned shaded = channel * (100 - 45 * y / std::max(height, 1u)) / 100;
                raw.push_back(uint8_t(band ? (shaded + 255) / 2 : shaded));
            }
    }
    uLongf compressedLength = compressBound(uLong(raw.size()));
    std::string compressed(compressedLength, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedLength, raw.data(),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw Foundation::Exception("DemoImageFailure", "could not compress a picture");
    compressed.resize(compressedLength);

    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header += std::string{8, 2, 0, 0, 0}; // 8 bits per channel, RGB, deflate, no filter set, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", compressed);
    putChunk(png, "IEND", "");
    return png;
}

} // namespace Demo
