#include "testing/HostileImages.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace Testing {

namespace {

void putBigEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xff);
}

void putChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian(out, uint32_t(data.size()), 4);
    std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))),
                 4);
}

// A JPEG marker segment: the marker, the length (counting itself) and the payload.
void putSegment(std::string& out, uint8_t marker, const std::string& payload)
{
    out += char(0xff);
    out += char(marker);
    putBigEndian(out, uint32_t(payload.size() + 2), 2);
    out += payload;
}

} // namespace

namespace {

// A PNG of `width` x `height` whose every row is `row` (its filter byte first), its header of
// `colourType`, made as a stream.
std::string repeatedRows(uint32_t width, uint32_t height, uint8_t colourType, const std::vector<Bytef>& row,
                         size_t maxBytes)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, width, 4);
    putBigEndian(header, height, 4);
    header += char(8); // bits a sample
    header += char(colourType);
    header += std::string("\x00\x00\x00", 3); // deflate, adaptive filters, not interlaced
    putChunk(out, "IHDR", header);

    // Rows go through deflate one by one and deflate's output becomes IDAT chunks, until the
    // wanted bytes are there.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<Bytef> buffer(1 << 16);
    for (uint32_t y = 0; y <= height && out.size() < maxBytes; ++y) {
        const bool last = y == height;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            size_t made = buffer.size() - z.avail_out;
            if (made > 0)
                putChunk(out, "IDAT", std::string(reinterpret_cast<const char*>(buffer.data()), made));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    putChunk(out, "IEND", {});
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    return out;
}

} // namespace

std::string HostileImages::png(uint32_t width, uint32_t height, size_t maxBytes)
{
    // Each row is its filter byte (none) and its zero pixels, RGBA.
    return repeatedRows(width, height, 6, std::vector<Bytef>(size_t(width) * 4 + 1, 0), maxBytes);
}

std::string HostileImages::solidPng(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<Bytef> row(1, 0); // no filter
    for (uint32_t x = 0; x < width; ++x)
        row.insert(row.end(), {red, green, blue});
    return repeatedRows(width, height, 2, row, Whole);
}

std::string HostileImages::jpeg(uint32_t width, uint32_t height, size_t maxBytes)
{
    std::string out("\xff\xd8", 2);
    putSegment(out, 0xdb, std::string(1, '\0') + std::string(64, '\x01')); // one quantisation table
    std::string frame("\x08", 1);
    putBigEndian(frame, height, 2);
    putBigEndian(frame, width, 2);
    frame += std::string("\x01\x01\x11\x00", 4); // one grey component, no subsampling
    putSegment(out, 0xc0, frame);
    // Huffman tables of one code each, "0": a DC difference of 0 and, for the AC, end of block.
    std::string oneCode(16, '\0');
    oneCode[0] = 1;
    putSegment(out, 0xc4, std::string(1, '\x00') + oneCode + std::string(1, '\0'));
    putSegment(out, 0xc4, std::string(1, '\x10') + oneCode + std::string(1, '\0'));
    putSegment(out, 0xda, std::string("\x01\x01\x00\x00\x3f\x00", 6));
    const uint64_t blocks = uint64_t((width + 7) / 8) * uint64_t((height + 7) / 8);
    const uint64_t dataBytes = (blocks * 2 + 7) / 8;
    out.append(size_t(std::min<uint64_t>(dataBytes, maxBytes > out.size() ? maxBytes - out.size() : 0)),
               '\0');
    out += "\xff\xd9";
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    return out;
}

} // namespace Testing
