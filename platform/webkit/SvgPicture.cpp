#include "platform/webkit/detail/SvgPicture.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace WebKit::detail {

namespace {

int wholePixels(CoreGraphics::Float side)
{
    return int(std::clamp<CoreGraphics::Float>(std::ceil(side - 1e-6), 1, INT_MAX));
}

// The address's path (before its query and fragment) ends in ".svg".
bool namesSvgFile(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    return url.size() >= 4 && Foundation::asciiLowercase(std::string(url.substr(url.size() - 4))) == ".svg";
}

// Text that begins like an SVG document: blanks (and a byte-order mark), then <svg, or an XML
// declaration, comments or a doctype before the first element, which is <svg.
bool beginsLikeSvg(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    text = text.substr(0, 4096);
    for (size_t at = 0;;) {
        at = text.find('<', at);
        if (at == std::string_view::npos || at + 1 >= text.size())
            return false;
        const char next = text[at + 1];
        if (next == '?' || next == '!') {
            at += 2;
            continue;
        }
        std::string_view element = text.substr(at + 1, 4);
        return element.size() == 4 && element.starts_with("svg") &&
               (element[3] == ' ' || element[3] == '>' || element[3] == '\n' || element[3] == '\t' ||
                element[3] == '\r' || element[3] == '/');
    }
}

} // namespace

bool SvgPicture::isSvg(std::string_view bytes, std::string_view url, std::string_view mimeType)
{
    if (mimeType == "image/svg+xml")
        return true;
    return namesSvgFile(url) && beginsLikeSvg(bytes);
}

void SvgPicture::sayRefused(const std::string& name, const std::string& reason)
{
    Foundation::log("Refused to show the SVG picture %s: %s", name, reason);
}

std::shared_ptr<SvgPicture> SvgPicture::read(std::string bytes, const std::string& name, double scale,
                                             std::shared_ptr<PictureLedger> ledger)
{
    auto read = CoreGraphics::SvgDocument::fromBytes(std::move(bytes));
    if (!read.document) {
        sayRefused(name, read.refusal);
        return nullptr;
    }
    return std::make_shared<SvgPicture>(std::move(*read.document), name, scale, std::move(ledger));
}

std::optional<CoreGraphics::Float> SvgPicture::naturalRatio() const
{
    if (auto ratio = m_document.ratio())
        return CoreGraphics::Float(*ratio);
    return std::nullopt;
}

CoreGraphics::Size SvgPicture::madeSize(CoreGraphics::Size pixels) const
{
    auto size = CoreGraphics::SvgDocument::drawnSize(wholePixels(pixels.width), wholePixels(pixels.height));
    return {CoreGraphics::Float(size.width), CoreGraphics::Float(size.height)};
}

std::optional<CoreGraphics::Image> SvgPicture::make(CoreGraphics::Size size)
{
    auto drawn = m_document.drawn(int(size.width), int(size.height), m_scale);
    if (!drawn.image)
        sayRefused(m_name, drawn.refusal);
    return std::move(drawn.image);
}

} // namespace WebKit::detail
