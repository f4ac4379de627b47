// GIF pictures made on the spot for tests, as a GIF encoder writes them: a screen of a size, a
// colour table, and frames that each fill a rectangle with one colour of the table (or leave it
// transparent), with the delay, disposal and transparent index of their graphic control, and
// the NETSCAPE2.0 loop count, compressed as an encoder does (a frame of 2048 x 2048 is a few KB).
// `manyFrames` is the hostile one: a GIF of a 1 x 1 screen and that many 1 x 1 frames, 15 bytes
// a frame.
//
//     std::string gif = Testing::GifFiles::write({2, 2, {red, blue}, {{0, 0, 2, 2, 0, 10}}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Testing {

class GifFiles {
public:
    struct Rgb {
        uint8_t red = 0, green = 0, blue = 0;
    };
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        int color = 0;        // the index every pixel of the frame has
        int delay = 0;        // hundredths of a second
        int disposal = 0;     // 0 to 3
        int transparent = -1; // the index that draws nothing, or none
        bool interlaced = false;
    };
    struct Picture {
        int width = 0, height = 0;
        std::vector<Rgb> colors; // the global table, at most 256
        std::vector<Frame> frames;
        std::optional<int> loopCount; // the NETSCAPE2.0 extension, none without it
    };

    static std::string write(const Picture& picture);
    static std::string manyFrames(size_t count);
};

} // namespace Testing
