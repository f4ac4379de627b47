// An SVG document a page shows as a picture: the document of an <img> or a CSS background, or
// the text an inline <svg> element serialises to. It keeps the document's text, lays out at the
// size the document declares (or by its ratio alone), and is drawn by librsvg when a paint shows
// it, at the size drawn (the box times the screen's scale), as a PNG or JPEG is decoded then.
// Reading and drawing are done off the main thread, on its page's line of SvgQueue: a picture
// comes once its document is read, and shows its pixels once they are drawn (its page is painted
// again then). While it is shown it keeps librsvg's tree of the document, to draw it again at
// another size, counted with its pixels in its page's ledger and let go with them. A document
// refused when read or drawn (too large, unreadable, too slow: SvgDocument) shows nothing, said in
// one line naming it. Main thread only.
#pragma once

#include "platform/graphics/SvgDocument.h"
#include "platform/webkit/detail/ShownPicture.h"

#include <functional>
#include <memory>
#include <string>

namespace WebKit::detail {

class SvgPicture final : public ShownPicture {
public:
    // Reads `bytes` as a document on the ledger's line, named `name` in what is said of it (its address, or
    // the inline element's place), to be drawn at `scale` pixels to a CSS pixel: `done` gets the
    // picture, or null when it is refused (said), on a later turn; nothing for a line closed
    // meanwhile. The picture keeps librsvg's tree of it, counted in the ledger, until a paint does
    // not show it. With `ahead` (a size of pixels as drawnSizeFor gives it, which the caller
    // counts in the ledger meanwhile), the picture comes with its pixels drawn at that size,
    // when they could be drawn with the reading.
    static void read(std::string bytes, std::string name, double scale, std::shared_ptr<PictureLedger> ledger,
                     std::function<void(std::shared_ptr<SvgPicture>)> done,
                     std::optional<CoreGraphics::Size> ahead = std::nullopt);
    // The size of the pixels a box `pixels` large is drawn with.
    static CoreGraphics::Size drawnSizeFor(CoreGraphics::Size pixels);
    // Whether the bytes, which came for `url` with the type `mimeType` ("" when the answer named
    // none), are an SVG document: the type says so, or an address ending in .svg has text that
    // begins like one (<svg, or <?xml … <svg).
    static bool isSvg(std::string_view bytes, std::string_view url, std::string_view mimeType);

    SvgPicture(CoreGraphics::SvgDocument document, std::string name, double scale,
               std::shared_ptr<PictureLedger> ledger,
               std::optional<CoreGraphics::Image> drawn = std::nullopt);
    ~SvgPicture() override;

    CoreGraphics::Size naturalSize() const override { return m_document.naturalSize(); }
    std::optional<CoreGraphics::Float> naturalRatio() const override;
    size_t keptBytes() const override { return m_document.byteCount(); }

    // What is said of a document refused.
    static void sayRefused(const std::string& name, const std::string& reason);

protected:
    CoreGraphics::Size madeSize(CoreGraphics::Size pixels) const override;
    std::optional<CoreGraphics::Image> make(CoreGraphics::Size size) override;
    bool makesLater() const override { return true; }
    void makeLater(CoreGraphics::Size size) override;
    size_t alsoHeldWhileMaking() const override;
    void letGoOfMore() override;

private:
    // Keeps librsvg's tree of the document (or lets it go), counted in the ledger.
    void keepParsed(std::shared_ptr<CoreGraphics::SvgDocument::Parsed> parsed);

    CoreGraphics::SvgDocument m_document;
    std::string m_name;
    double m_scale;
    size_t m_parsedBytes = 0; // what the ledger counts of the tree kept
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace WebKit::detail
