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

void SvgPicture::read(std::string bytes, std::string name, double scale,
                      std::shared_ptr<PictureLedger> ledger,
                      std::function<void(std::shared_ptr<SvgPicture>)> done,
                      std::optional<CoreGraphics::Size> ahead)
{
    auto line = ledger->line;
    std::optional<CoreGraphics::SvgDocument::Ahead> drawAhead;
    if (ahead)
        drawAhead = CoreGraphics::SvgDocument::Ahead{int(ahead->width), int(ahead->height), scale};
    CoreGraphics::SvgDocument::read(
        std::move(bytes), line,
        [name = std::move(name), scale, ledger,
         done = std::move(done)](CoreGraphics::SvgDocument::Read read) mutable {
            if (!read.document) {
                sayRefused(name, read.refusal);
                done(nullptr);
                return;
            }
            done(std::make_shared<SvgPicture>(std::move(*read.document), std::move(name), scale, ledger,
                                              std::move(read.drawn)));
        },
        drawAhead);
}

SvgPicture::SvgPicture(CoreGraphics::SvgDocument document, std::string name, double scale,
                       std::shared_ptr<PictureLedger> ledger, std::optional<CoreGraphics::Image> drawn)
    : ShownPicture(std::move(ledger)), m_document(std::move(document)), m_name(std::move(name)),
      m_scale(scale)
{
    // The tree its reading made is kept until a paint does not show it.
    m_parsedBytes = m_document.parsedBytes();
    this->ledger().bytes += m_parsedBytes;
    if (drawn)
        keepMade(std::move(*drawn));
}

SvgPicture::~SvgPicture()
{
    ledger().bytes -= m_parsedBytes;
}

std::optional<CoreGraphics::Float> SvgPicture::naturalRatio() const
{
    if (auto ratio = m_document.ratio())
        return CoreGraphics::Float(*ratio);
    return std::nullopt;
}

CoreGraphics::Size SvgPicture::drawnSizeFor(CoreGraphics::Size pixels)
{
    auto size = CoreGraphics::SvgDocument::drawnSize(wholePixels(pixels.width), wholePixels(pixels.height));
    return {CoreGraphics::Float(size.width), CoreGraphics::Float(size.height)};
}

CoreGraphics::Size SvgPicture::madeSize(CoreGraphics::Size pixels) const
{
    return drawnSizeFor(pixels);
}

void SvgPicture::makeLater(CoreGraphics::Size size)
{
    m_document.draw(int(size.width), int(size.height), m_scale, ledger().line,
                    [this, alive = std::weak_ptr<int>(m_lifetime)](CoreGraphics::SvgDocument::Drawn drawn) {
                        if (alive.expired())
                            return;
                        // The tree it drew from is kept while the picture is shown.
                        if (drawn.parsed && shownInLastPaint())
                            keepParsed(std::move(drawn.parsed));
                        if (!drawn.image)
                            sayRefused(m_name, drawn.refusal);
                        madeLater(std::move(drawn.image));
                    });
}

std::optional<CoreGraphics::Image> SvgPicture::make(CoreGraphics::Size size)
{
    // A canvas's drawing, at the picture's own size: its script cannot go on without the pixels.
    auto drawn = m_document.drawNow(int(size.width), int(size.height), 1, ledger().line);
    if (drawn.parsed && !m_parsedBytes)
        keepParsed(std::move(drawn.parsed));
    if (!drawn.image)
        sayRefused(m_name, drawn.refusal);
    return std::move(drawn.image);
}

size_t SvgPicture::alsoHeldWhileMaking() const
{
    return m_parsedBytes ? 0 : m_document.parsedBytesOnceRead();
}

void SvgPicture::keepParsed(std::shared_ptr<CoreGraphics::SvgDocument::Parsed> parsed)
{
    m_document.keepParsed(std::move(parsed));
    ledger().bytes = ledger().bytes - m_parsedBytes + m_document.parsedBytes();
    m_parsedBytes = m_document.parsedBytes();
}

void SvgPicture::letGoOfMore()
{
    m_document.letGoParsed();
    ledger().bytes -= m_parsedBytes;
    m_parsedBytes = 0;
}

} // namespace WebKit::detail
