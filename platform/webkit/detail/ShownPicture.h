// A picture whose pixels are made when a paint shows it and let go when one no longer does: a
// fetched picture decoded at the size drawn (PictureStore), and any picture that is drawn from a
// description (an SVG document at the size laid out) the same way. A kind of picture says what
// size it makes for a box (madeSize) and makes its pixels (make); this keeps them while paints
// show the picture at about that size, counts them in the ledger of its page, asks the page for
// room first, and makes them again at another size when the box grows (or shrinks to less than
// half), or when a picture that moves (an animated GIF) has gone on to another frame. Main thread
// only.
#pragma once

#include "platform/graphics/Image.h"
#include "platform/webkit/Picture.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace WebKit::detail {

// What the pictures of one page hold together, shared by the page's store and its pictures (a
// layout may keep a picture a while after its page is gone: the store empties the ledger's
// functions as it goes, and the pictures then make nothing).
struct PictureLedger {
    // The paint under way (or the last one): a picture shown or kept in it is marked with it.
    unsigned paint = 1;
    // The pixels the pictures hold, in bytes.
    size_t bytes = 0;
    // Whether the paint under way may make pixels now (its share of time is not spent); when it
    // may not, the pictures it could not make are `deferred` to a later paint.
    std::function<bool()> mayMake;
    bool deferred = false;
    // Whether the page may hold `bytes` more (the store lets go of what the paint has not shown
    // first, if it must); false: the pixels are not made.
    std::function<bool(size_t bytes)> makeRoom;
    // Pixels were made (taking `took`) or let go: what the page holds changed.
    std::function<void(std::chrono::steady_clock::duration took)> made;
    // The earliest time (on the monotonic clock) a picture the paint under way showed moves on to
    // its next frame; none when none of them moves.
    std::optional<double> nextFrameAt;
};

class ShownPicture : public Picture {
public:
    explicit ShownPicture(std::shared_ptr<PictureLedger> ledger) : m_ledger(std::move(ledger)) {}
    ~ShownPicture() override { letGo(); }

    std::shared_ptr<const CoreGraphics::Image> pixelsFor(CoreGraphics::Size pixels) final;
    void keep() final { m_shownIn = m_ledger->paint; }

    // What it keeps besides its pixels, for as long as the page has it (its encoded bytes, its
    // document).
    virtual size_t keptBytes() const = 0;
    // Whether the paint under way (or the last) showed it or kept it.
    bool shownInLastPaint() const { return m_shownIn == m_ledger->paint; }
    // Lets go of its pixels (it is not shown); made again when it is.
    void letGo();
    size_t pixelBytes() const;

protected:
    // The size of the pixels it makes for a box `pixels` large (whole pixels, within its limits).
    virtual CoreGraphics::Size madeSize(CoreGraphics::Size pixels) const = 0;
    // Its pixels at `size` (one madeSize answered); nothing when they cannot be made (they are
    // not asked for again).
    virtual std::optional<CoreGraphics::Image> make(CoreGraphics::Size size) = 0;
    // A picture that moves: the frame it shows at this moment, which make() makes (pixels made of
    // another frame are made again), and when the next one is due on the monotonic clock (none
    // once it has stopped). A picture that does not move shows frame 0 for ever.
    virtual int frameNow() { return 0; }
    virtual std::optional<double> nextFrameAt() const { return std::nullopt; }
    // Its pixels are let go of: what it held to make the next ones may go too.
    virtual void lettingGo() {}

private:
    std::shared_ptr<PictureLedger> m_ledger;
    std::shared_ptr<const CoreGraphics::Image> m_pixels;
    int m_pixelsFrame = 0; // the frame they show
    unsigned m_shownIn = 0;
    bool m_broken = false;
};

} // namespace WebKit::detail
