// The pictures of the demo catalogue (posters, banners, episode stills): small PNG files drawn
// from a show's colour, a vertical shade from the colour to a darker tone with a light band
// across the middle, so shows are told apart at a glance. The same arguments give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Demo {

class PngImage {
public:
    static std::string draw(uint32_t width, uint32_t height, std::array<uint8_t, 3> colour);
};

} // namespace Demo
