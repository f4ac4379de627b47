// An SVG document kept as its text, with the size it declares, drawn by librsvg at any size
// asked, as the page host shows an SVG picture (an <img> or a CSS background of one, and an
// inline <svg> element serialised to its text). Nothing outside the text is ever read: librsvg
// is given the bytes alone, with no base address, so it refuses every reference to a file or
// address (only data: addresses inside the text resolve), and it has no script engine. A
// document is hostile input: it is refused when it is larger than MaximumBytes, when it does not
// read (libxml2's limits refuse a billion-laughs entity and nesting past 256 levels), when it
// declares a size beyond what a PNG or JPEG may be, or when reading or drawing it takes longer
// than SvgQueue's time limits. Reading and drawing are done off the main thread, on a line of
// SvgQueue (one a page), and told on the main thread when done; librsvg's tree of the text, read
// once, is kept with the document to draw it again at another size until it is let go (it takes
// some kilobytes for each element: parsedBytes).
//
//     CoreGraphics::SvgDocument::read(std::move(text), line, [](CoreGraphics::SvgDocument::Read read) {
//         if (read.document)
//             read.document->draw(96, 96, 2, line, shown); // a 48 x 48 box on a screen of scale 2
//         else
//             log(read.refusal);
//     });
#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/SvgQueue.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace CoreGraphics {

class SvgDocument {
public:
    // An SVG picture of a creative (an icon, a logo, a chart) is some kilobytes; past a megabyte
    // is what a hostile document takes to make drawing it cost seconds.
    static constexpr size_t MaximumBytes = 1 << 20;
    // A browser's size for a document that declares none, and for an inline <svg> of no size.
    static constexpr double DefaultWidth = 300;
    static constexpr double DefaultHeight = 150;

    struct Read;
    // librsvg's tree of a document's text.
    struct Parsed;
    // A drawing asked with the reading: `width` x `height` pixels, `scale` of them to a CSS pixel
    // (as draw() takes them).
    struct Ahead {
        int width = 0;
        int height = 0;
        double scale = 1;
    };
    // Reads the text as an SVG document on `line`: `done` gets it, or why it is refused (one short
    // sentence), on the main thread (nothing for a line closed meanwhile). With `ahead`, the same
    // piece of work draws the document too, from the tree it has just read: the caller that knows
    // the size an icon will be shown at has its pixels with it, with no second turn on the line
    // and no second hop to the main thread. Reading and drawing then take SvgQueue's time limits
    // together (an icon's take a fraction of a millisecond; the caller asks this of small
    // documents only).
    static void read(std::string bytes, const std::shared_ptr<SvgQueue::Line>& line,
                     std::function<void(Read)> done, std::optional<Ahead> ahead = std::nullopt);

    // Its own size in CSS pixels: each side the document declares in absolute units, else the
    // other side through its ratio, else the default size; none (0) on both sides for a document
    // with a viewBox and no size, which fills what room its box has.
    Size naturalSize() const { return m_natural; }
    // Width over height, from its viewBox (or its declared size); none without either.
    std::optional<double> ratio() const { return m_ratio; }
    size_t byteCount() const { return m_bytes->size(); }
    // What librsvg's tree of `text` takes, about: some 2 KB for each element and three times the
    // text (what its attributes keep), and some kilobytes of its own (measured over icons, over
    // documents of thousands of elements and over one of a path of a hundred thousand points).
    static size_t parsedBytesOf(std::string_view text);
    // What the tree the document keeps takes (none kept: 0), and letting it go (the next drawing
    // reads the text again).
    size_t parsedBytes() const { return m_parsed ? m_parsedBytes : 0; }
    size_t parsedBytesOnceRead() const { return m_parsedBytes; }
    void letGoParsed() { m_parsed.reset(); }

    // The largest size within `width` x `height` that drawn() makes: each side at least 1, both
    // scaled down together within Image::MaximumDecodedPixels.
    using PixelSize = Image::PixelSize;
    static PixelSize drawnSize(int width, int height);

    struct Drawn {
        std::optional<Image> image;
        std::string refusal; // why there is no image
        // The tree it was drawn from, to keep (keepParsed) for drawing it again.
        std::shared_ptr<Parsed> parsed;
    };
    // The whole document fitted into `width` x `height` pixels (drawnSize), `scale` pixels to a
    // CSS pixel (a document without viewBox or size draws in CSS pixels from the top left), drawn
    // on `line` from the tree it keeps (or the text read again): `done` gets the pixels, or why
    // there are none, on the main thread. One drawing of a document at a time (and drawNow beside it).
    void draw(int width, int height, double scale, const std::shared_ptr<SvgQueue::Line>& line,
              std::function<void(Drawn)> done) const;
    // The same drawing for a caller on the main thread that cannot go on without it (a canvas's
    // script reads the pixels back at once): taken on `line` before any work that waits, while the
    // caller waits, SvgQueue::WaitLimit at most (SvgQueue::runNow). It may be asked while a drawing
    // under way uses the kept tree: it then reads the text again.
    Drawn drawNow(int width, int height, double scale, const std::shared_ptr<SvgQueue::Line>& line) const;
    void keepParsed(std::shared_ptr<Parsed> parsed) { m_parsed = std::move(parsed); }

private:
    struct Made;
    // The pixels made for a box, and the box in CSS pixels they show.
    struct Box {
        PixelSize size;
        double width;
        double height;
    };
    static Box boxOf(int width, int height, double scale);
    static void drawInto(Made& made, const std::shared_ptr<const std::string>& text,
                         std::shared_ptr<Parsed> parsed, PixelSize size, double boxWidth, double boxHeight);
    static Drawn drawnOf(Made& made, PixelSize size, const std::string& refusal);

    explicit SvgDocument(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}
    // The document read, sized by what it declares, or refused for its size.
    static Read sized(std::shared_ptr<const std::string> text, std::shared_ptr<Parsed> parsed,
                      std::optional<double> width, std::optional<double> height, std::optional<double> ratio);

    std::shared_ptr<const std::string> m_bytes;
    std::shared_ptr<Parsed> m_parsed;
    size_t m_parsedBytes = 0; // what its tree takes, when it keeps one
    Size m_natural;
    std::optional<double> m_ratio;
};

struct SvgDocument::Read {
    std::optional<SvgDocument> document;
    std::string refusal; // why there is no document
    // The pixels drawn with the reading, when asked for and made (a drawing that failed is not
    // said here: a paint asks for the picture again, and says why it has none).
    std::optional<Image> drawn;
};

} // namespace CoreGraphics
