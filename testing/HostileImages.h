// Pictures made on the spot to attack an image decoder: small as bytes, huge as pixels. The PNG
// holds width x height RGBA pixels of zeros compressed as far as zlib goes (8192 x 8192 is
// about 260 KB for 256 MB of pixels); the JPEG is a baseline grey picture whose every block is
// zero, two bits a block (8192 x 8192 is 256 KB). Either can be cut after a number of bytes,
// as a truncated answer would be. Both are made as a stream, never holding their pixels.
//
//     std::string bomb = Testing::HostileImages::png(8192, 8192);
//     std::string cut = Testing::HostileImages::png(8192, 8192, 4096);
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace Testing {

class HostileImages {
public:
    static constexpr size_t Whole = std::numeric_limits<size_t>::max();

    static std::string png(uint32_t width, uint32_t height, size_t maxBytes = Whole);
    // An opaque RGB PNG of one colour, compressed as far as zlib goes (4000 x 4000 is about 52 KB
    // for 48 MB of samples): what a page shows small that is huge as pixels.
    static std::string solidPng(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue);
    static std::string jpeg(uint32_t width, uint32_t height, size_t maxBytes = Whole);
};

} // namespace Testing
