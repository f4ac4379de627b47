// An SVG document kept as its text, with the size it declares, drawn by librsvg at any size
// asked, as the page host shows an SVG picture (an <img> or a CSS background of one, and an
// inline <svg> element serialised to its text). Nothing outside the text is ever read: librsvg
// is given the bytes alone, with no base address, so it refuses every reference to a file or
// address (only data: addresses inside the text resolve), and it has no script engine. A
// document is hostile input: it is refused when it is larger than MaximumBytes, when it does not
// read (libxml2's limits refuse a billion-laughs entity and nesting past 256 levels), when it
// declares a size beyond what a PNG or JPEG may be, or when reading or drawing it takes longer
// than TimeLimit of its running time (or WaitLimit in all): librsvg cannot be stopped halfway,
// so it reads and draws on a thread of its own that the caller waits for that long, and a
// document that runs past it is left to finish there, unseen (no more than MaximumRunaways at once: past them
// every document is refused until one has finished).
//
//     auto read = CoreGraphics::SvgDocument::fromBytes(std::move(text));
//     if (read.document)
//         auto drawn = read.document->drawn(96, 96, 2); // a 48 x 48 box on a screen of scale 2
//     else
//         log(read.refusal);
#pragma once

#include "platform/graphics/Image.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace CoreGraphics {

class SvgDocument {
public:
    // An SVG picture of a creative (an icon, a logo, a chart) is some kilobytes; past a megabyte
    // is what a hostile document takes to make drawing it cost seconds.
    static constexpr size_t MaximumBytes = 1 << 20;
    // Reading a document, or drawing it once, may take this much running time (an
    // honest icon takes a few milliseconds; a large JPEG decodes in some tenths of a second), and
    // the caller waits for it this long at most (on a machine so busy that the drawing thread has
    // a quarter of a processor or less, a document this costly is refused all the same).
    static constexpr std::chrono::milliseconds TimeLimit{250};
    static constexpr std::chrono::milliseconds WaitLimit{1000};
    // Documents that ran past their time and are still being read or drawn, unseen.
    static constexpr int MaximumRunaways = 2;
    // A browser's size for a document that declares none, and for an inline <svg> of no size.
    static constexpr double DefaultWidth = 300;
    static constexpr double DefaultHeight = 150;

    struct Read;
    // The text as an SVG document, or why it is refused (one short sentence).
    static Read fromBytes(std::string bytes);

    // Its own size in CSS pixels: each side the document declares in absolute units, else the
    // other side through its ratio, else the default size; none (0) on both sides for a document
    // with a viewBox and no size, which fills what room its box has.
    Size naturalSize() const { return m_natural; }
    // Width over height, from its viewBox (or its declared size); none without either.
    std::optional<double> ratio() const { return m_ratio; }
    size_t byteCount() const { return m_bytes->size(); }

    // The largest size within `width` x `height` that drawn() makes: each side at least 1, both
    // scaled down together within Image::MaximumDecodedPixels.
    using PixelSize = Image::PixelSize;
    static PixelSize drawnSize(int width, int height);

    struct Drawn {
        std::optional<Image> image;
        std::string refusal; // why there is no image
    };
    // The whole document fitted into `width` x `height` pixels (drawnSize), `scale` pixels to a
    // CSS pixel (a document without viewBox or size draws in CSS pixels from the top left).
    Drawn drawn(int width, int height, double scale) const;

private:
    explicit SvgDocument(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}

    std::shared_ptr<const std::string> m_bytes;
    Size m_natural;
    std::optional<double> m_ratio;
};

struct SvgDocument::Read {
    std::optional<SvgDocument> document;
    std::string refusal; // why there is no document
};

} // namespace CoreGraphics
