#include "platform/webkit/detail/ShownPicture.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

namespace {

size_t bytesOf(const CoreGraphics::Image& image)
{
    return size_t(image.width()) * size_t(image.height()) * 4;
}

// Pixels of `held` serve for `wanted` as long as they are not smaller, nor more than twice as
// many: a box that grows is drawn sharp again, one that shrinks much holds what it shows.
bool serves(const CoreGraphics::Image& held, CoreGraphics::Size wanted)
{
    const double heldPixels = double(held.width()) * held.height();
    return held.width() >= wanted.width && held.height() >= wanted.height &&
           heldPixels <= 2 * wanted.width * wanted.height;
}

} // namespace

ShownPicture::~ShownPicture()
{
    letGo();
    if (m_making) {
        m_ledger->bytes -= m_makingBytes;
        --m_ledger->making;
    }
}

size_t ShownPicture::pixelBytes() const
{
    return m_pixels ? bytesOf(*m_pixels) : 0;
}

std::shared_ptr<const CoreGraphics::Image> ShownPicture::pixelsFor(CoreGraphics::Size pixels)
{
    return pixelsAt(pixels, false);
}

std::shared_ptr<const CoreGraphics::Image> ShownPicture::pixelsNow(CoreGraphics::Size pixels)
{
    return pixelsAt(pixels, true);
}

std::shared_ptr<const CoreGraphics::Image> ShownPicture::pixelsAt(CoreGraphics::Size pixels, bool now)
{
    PictureLedger& ledger = *m_ledger;
    m_shownIn = ledger.paint;
    if (m_broken || !ledger.makeRoom || !(pixels.width >= 1) || !(pixels.height >= 1))
        return m_pixels;
    const int frame = frameNow();
    if (auto next = nextFrameAt())
        ledger.nextFrameAt = std::min(ledger.nextFrameAt.value_or(*next), *next);
    const CoreGraphics::Size size = largestAsked(madeSize(pixels));
    if (m_pixels && m_pixelsFrame == frame && serves(*m_pixels, size))
        return m_pixels;
    if (now) {
        // Whatever a drawing under way off the main thread makes comes later, kept if it serves.
    } else if (m_making) { // what comes is shown; a paint after it makes them anew if they do not serve
        return m_pixels;
    } else if (makesLater()) {
        beginMaking(size);
        return m_pixels;
    }
    if (!now && ledger.mayMake && !ledger.mayMake()) {
        ledger.deferred = true;
        return m_pixels;
    }
    const size_t wanted = size_t(size.width) * size_t(size.height) * 4 + alsoHeldWhileMaking();
    const size_t held = pixelBytes();
    if (wanted > held && !ledger.makeRoom(wanted - held))
        return m_pixels;
    const auto began = std::chrono::steady_clock::now();
    auto made = make(size);
    const auto took = std::chrono::steady_clock::now() - began;
    if (!made) {
        m_broken = true;
    } else {
        ledger.bytes = ledger.bytes - held + bytesOf(*made);
        m_pixels = std::make_shared<const CoreGraphics::Image>(std::move(*made));
        m_pixelsFrame = frame;
    }
    if (ledger.made)
        ledger.made(took);
    return m_pixels;
}

void ShownPicture::keepMade(CoreGraphics::Image pixels)
{
    m_ledger->bytes = m_ledger->bytes - pixelBytes() + bytesOf(pixels);
    m_pixels = std::make_shared<const CoreGraphics::Image>(std::move(pixels));
    m_pixelsFrame = 0;
}

void ShownPicture::beginMaking(CoreGraphics::Size size)
{
    PictureLedger& ledger = *m_ledger;
    const size_t wanted = size_t(size.width) * size_t(size.height) * 4 + alsoHeldWhileMaking();
    if (!ledger.makeRoom(wanted))
        return;
    m_making = true;
    m_makingBytes = wanted;
    m_letGoWhileMaking = false;
    ledger.bytes += wanted;
    ++ledger.making;
    makeLater(size);
}

CoreGraphics::Size ShownPicture::largestAsked(CoreGraphics::Size size)
{
    const unsigned paint = m_ledger->paint;
    if (m_askedIn != paint) {
        m_largestBefore = m_askedIn + 1 == paint ? m_largestNow : CoreGraphics::Size{};
        m_largestNow = {};
        m_askedIn = paint;
    }
    auto area = [](CoreGraphics::Size s) { return double(s.width) * double(s.height); };
    if (area(size) > area(m_largestNow))
        m_largestNow = size;
    return area(m_largestBefore) > area(m_largestNow) ? m_largestBefore : m_largestNow;
}

void ShownPicture::madeLater(std::optional<CoreGraphics::Image> pixels)
{
    if (!m_making)
        return;
    PictureLedger& ledger = *m_ledger;
    m_making = false;
    --ledger.making;
    ledger.bytes -= m_makingBytes;
    m_makingBytes = 0;
    if (!pixels) {
        m_broken = true;
    } else if (!m_letGoWhileMaking) {
        ledger.bytes = ledger.bytes - pixelBytes() + bytesOf(*pixels);
        m_pixels = std::make_shared<const CoreGraphics::Image>(std::move(*pixels));
    }
    if (ledger.ready)
        ledger.ready();
}

void ShownPicture::stopMaking()
{
    if (!m_making)
        return;
    m_making = false;
    --m_ledger->making;
    m_ledger->bytes -= m_makingBytes;
    m_makingBytes = 0;
}

void ShownPicture::letGo()
{
    if (m_making)
        m_letGoWhileMaking = true;
    letGoOfMore();
    if (!m_pixels)
        return;
    m_ledger->bytes -= pixelBytes();
    m_pixels.reset();
}

} // namespace WebKit::detail
