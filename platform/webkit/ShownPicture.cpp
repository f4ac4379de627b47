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

size_t ShownPicture::pixelBytes() const
{
    return m_pixels ? bytesOf(*m_pixels) : 0;
}

std::shared_ptr<const CoreGraphics::Image> ShownPicture::pixelsFor(CoreGraphics::Size pixels)
{
    PictureLedger& ledger = *m_ledger;
    m_shownIn = ledger.paint;
    if (m_broken || !ledger.makeRoom || !(pixels.width >= 1) || !(pixels.height >= 1))
        return m_pixels;
    const int frame = frameNow();
    if (auto next = nextFrameAt())
        ledger.nextFrameAt = std::min(ledger.nextFrameAt.value_or(*next), *next);
    const CoreGraphics::Size size = madeSize(pixels);
    if (m_pixels && m_pixelsFrame == frame && serves(*m_pixels, size))
        return m_pixels;
    if (ledger.mayMake && !ledger.mayMake()) {
        ledger.deferred = true;
        return m_pixels;
    }
    const size_t wanted = size_t(size.width) * size_t(size.height) * 4;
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

void ShownPicture::letGo()
{
    if (!m_pixels)
        return;
    m_ledger->bytes -= pixelBytes();
    m_pixels.reset();
    lettingGo();
}

} // namespace WebKit::detail
