#include "testing/GifFiles.h"

namespace Testing {

namespace {

void putWord(std::string& out, int value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// The image data of `count` pixels of colour `index`, LZW-compressed as an encoder does it (codes
// growing to 12 bits, the table cleared when full), cut into sub-blocks.
std::string imageData(size_t count, int index)
{
    constexpr int minimumSize = 8, clear = 1 << minimumSize, end = clear + 1;
    std::string codes;
    uint32_t bits = 0;
    int held = 0, width = minimumSize + 1, next = end + 1;
    auto put = [&](int code) {
        bits |= uint32_t(code) << held;
        held += width;
        while (held >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            held -= 8;
        }
    };
    // One colour only: the table's strings are runs of it, code end + n - 1 the run of n pixels, so
    // the string matched is a run's length. The width grows and the table clears as giflib's encoder
    // does it: after the code whose new entry would not fit, and when the table is full.
    auto codeOf = [&](size_t length) { return length == 1 ? index : int(end + length - 1); };
    auto putData = [&](size_t run) {
        put(codeOf(run));
        if (next >= (1 << width) && width < 12)
            ++width;
    };
    put(clear);
    size_t run = 0; // the run matched so far
    for (size_t left = count; left > 0; --left) {
        if (run < size_t(next - end)) {
            ++run;
            continue;
        }
        putData(run);
        if (next >= 4095) {
            put(clear);
            width = minimumSize + 1;
            next = end + 1;
        } else {
            ++next;
        }
        run = 1;
    }
    if (run > 0)
        putData(run);
    put(end);
    if (held > 0)
        codes += char(bits & 0xff);
    std::string out(1, char(minimumSize));
    for (size_t at = 0; at < codes.size(); at += 255) {
        const std::string block = codes.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    return out;
}

} // namespace

std::string GifFiles::write(const Picture& picture)
{
    std::string out = "GIF89a";
    putWord(out, picture.width);
    putWord(out, picture.height);
    out += char(0xf7); // a global table of 256 colours
    out += char(0);
    out += char(0);
    for (size_t i = 0; i < 256; ++i) {
        const Rgb rgb = i < picture.colors.size() ? picture.colors[i] : Rgb{};
        out += char(rgb.red);
        out += char(rgb.green);
        out += char(rgb.blue);
    }
    if (picture.loopCount) {
        out += "\x21\xff\x0bNETSCAPE2.0\x03\x01";
        putWord(out, *picture.loopCount);
        out += char(0);
    }
    for (const Frame& frame : picture.frames) {
        out += "\x21\xf9\x04";
        out += char((frame.disposal & 7) << 2 | (frame.transparent >= 0 ? 1 : 0));
        putWord(out, frame.delay);
        out += char(frame.transparent >= 0 ? frame.transparent : 0);
        out += char(0);
        out += char(0x2c);
        putWord(out, frame.left);
        putWord(out, frame.top);
        putWord(out, frame.width);
        putWord(out, frame.height);
        out += char(frame.interlaced ? 0x40 : 0);
        out += imageData(size_t(frame.width) * size_t(frame.height), frame.color);
    }
    out += char(0x3b);
    return out;
}

std::string GifFiles::manyFrames(size_t count)
{
    std::string out = "GIF89a";
    putWord(out, 1);
    putWord(out, 1);
    out += char(0x80); // a global table of 2 colours
    out += char(0);
    out += char(0);
    out += std::string("\0\0\0\xff\xff\xff", 6);
    out += "\x21\xff\x0bNETSCAPE2.0\x03\x01";
    putWord(out, 0);
    out += char(0);
    // One 1 x 1 frame of colour 0: codes of 3 bits, clear (4), 0 and end (5).
    const std::string frame = std::string("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    out.reserve(out.size() + count * frame.size() + 1);
    for (size_t i = 0; i < count; ++i)
        out += frame;
    out += char(0x3b);
    return out;
}

} // namespace Testing
