// An SVG document a page shows as a picture: the document of an <img> or a CSS background, or
// the text an inline <svg> element serialises to. It keeps the document's text, lays out at the
// size the document declares (or by its ratio alone), and is drawn by librsvg when a paint shows
// it, at the size drawn (the box times the screen's scale), as a PNG or JPEG is decoded then. A
// document refused when read or drawn (too large, unreadable, too slow: SvgDocument) shows
// nothing, said in one line naming it. Main thread only.
#pragma once

#include "platform/graphics/SvgDocument.h"
#include "platform/webkit/detail/ShownPicture.h"

#include <memory>
#include <string>

namespace WebKit::detail {

class SvgPicture final : public ShownPicture {
public:
    // `bytes` read as a document, named `name` in what is said of it (its address, or the inline
    // element's place), drawn at `scale` pixels to a CSS pixel; null when it is refused (said).
    static std::shared_ptr<SvgPicture> read(std::string bytes, const std::string& name, double scale,
                                            std::shared_ptr<PictureLedger> ledger);
    // Whether the bytes, which came for `url` with the type `mimeType` ("" when the answer named
    // none), are an SVG document: the type says so, or an address ending in .svg has text that
    // begins like one (<svg, or <?xml … <svg).
    static bool isSvg(std::string_view bytes, std::string_view url, std::string_view mimeType);

    SvgPicture(CoreGraphics::SvgDocument document, std::string name, double scale,
               std::shared_ptr<PictureLedger> ledger)
        : ShownPicture(std::move(ledger)), m_document(std::move(document)), m_name(std::move(name)),
          m_scale(scale)
    {
    }

    CoreGraphics::Size naturalSize() const override { return m_document.naturalSize(); }
    std::optional<CoreGraphics::Float> naturalRatio() const override;
    size_t keptBytes() const override { return m_document.byteCount(); }

    // What is said of a document refused.
    static void sayRefused(const std::string& name, const std::string& reason);

protected:
    CoreGraphics::Size madeSize(CoreGraphics::Size pixels) const override;
    std::optional<CoreGraphics::Image> make(CoreGraphics::Size size) override;

private:
    CoreGraphics::SvgDocument m_document;
    std::string m_name;
    double m_scale;
};

} // namespace WebKit::detail
