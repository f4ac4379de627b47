// A picture whose pixels are made when a paint shows it and let go when one no longer does: a
// fetched picture decoded at the size drawn (PictureStore), and any picture that is drawn from a
// description (an SVG document at the size laid out) the same way. A kind of picture says what
// size it makes for a box (madeSize) and makes its pixels, at once (make) or off the main thread
// (makeLater, which hands them to madeLater when they are ready: the picture shows what it had
// until then, and its page is asked to paint again); this keeps them while paints show the
// picture at about that size, counts them in the ledger of its page (pixels under way too), asks
// the page for room first, and makes them again at another size when the box grows (or shrinks to
// less than half), or when a picture that moves (an animated GIF) has gone on to another frame.
// Main thread only.
#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/SvgQueue.h"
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
    // The pictures whose pixels are being made off the main thread.
    unsigned making = 0;
    // Whether the paint under way may make pixels now (its share of time is not spent); when it
    // may not, the pictures it could not make are `deferred` to a later paint.
    std::function<bool()> mayMake;
    bool deferred = false;
    // Whether the page may hold `bytes` more (the store lets go of what the paint has not shown
    // first, if it must); false: the pixels are not made.
    std::function<bool(size_t bytes)> makeRoom;
    // Pixels were made (taking `took` of the main thread) or let go: what the page holds changed.
    std::function<void(std::chrono::steady_clock::duration took)> made;
    // The earliest time (on the monotonic clock) a picture the paint under way showed moves on to
    // its next frame; none when none of them moves.
    std::optional<double> nextFrameAt;
    // Pixels made off the main thread are ready (or will never be): the page is painted again.
    std::function<void()> ready;
    // The page's line of the work done off the main thread (its SVG documents read and drawn).
    std::shared_ptr<CoreGraphics::SvgQueue::Line> line;
};

class ShownPicture : public Picture {
public:
    explicit ShownPicture(std::shared_ptr<PictureLedger> ledger) : m_ledger(std::move(ledger)) {}
    ~ShownPicture() override;

    std::shared_ptr<const CoreGraphics::Image> pixelsFor(CoreGraphics::Size pixels) final;
    // Its pixels for a canvas that draws it: made now whatever the paint's share, a kind that makes
    // them off the main thread too (the script reads them back at once), and kept as a paint's are.
    std::shared_ptr<const CoreGraphics::Image> pixelsNow(CoreGraphics::Size pixels);
    void keep() final { m_shownIn = m_ledger->paint; }

    // What it keeps besides its pixels, for as long as the page has it (its encoded bytes, its
    // document).
    virtual size_t keptBytes() const = 0;
    // Whether the paint under way (or the last) showed it or kept it.
    bool shownInLastPaint() const { return m_shownIn == m_ledger->paint; }
    // Lets go of its pixels (it is not shown); made again when it is.
    void letGo();
    size_t pixelBytes() const;
    // Pixels under way off the main thread will not come (the page's line was closed): what the
    // ledger counts for them is let go, and a later paint asks for them again.
    void stopMaking();

protected:
    // The size of the pixels it makes for a box `pixels` large (whole pixels, within its limits).
    virtual CoreGraphics::Size madeSize(CoreGraphics::Size pixels) const = 0;
    // Its pixels at `size` (one madeSize answered); nothing when they cannot be made (they are
    // not asked for again). A kind that makes them off the main thread is asked only for a canvas,
    // which draws the picture at its own size, one pixel to a CSS pixel.
    virtual std::optional<CoreGraphics::Image> make(CoreGraphics::Size size) { return std::nullopt; }
    // A picture that moves: the frame it shows at this moment, which make() makes (pixels made of
    // another frame are made again), and when the next one is due on the monotonic clock (none
    // once it has stopped). A picture that does not move shows frame 0 for ever.
    virtual int frameNow() { return 0; }
    virtual std::optional<double> nextFrameAt() const { return std::nullopt; }
    // A kind whose pixels are made off the main thread begins making them at `size` here, and gives
    // them to madeLater on the main thread (nothing: they cannot be made); one at a time.
    virtual bool makesLater() const { return false; }
    virtual void makeLater(CoreGraphics::Size size) {}
    // What making them holds besides the pixels (a document read again), asked for with them.
    virtual size_t alsoHeldWhileMaking() const { return 0; }
    void madeLater(std::optional<CoreGraphics::Image> pixels);
    // Pixels made before a paint asked (with the picture's reading), counted in the ledger from
    // now on: the paint that shows the picture at their size finds them made.
    void keepMade(CoreGraphics::Image pixels);
    // What else it holds while shown (the document it draws from, read; the frames a moving
    // picture makes its next one from), let go with its pixels.
    virtual void letGoOfMore() {}
    PictureLedger& ledger() { return *m_ledger; }

private:
    std::shared_ptr<const CoreGraphics::Image> pixelsAt(CoreGraphics::Size pixels, bool now);
    // Begins making pixels of `size` off the main thread, if the page has room for them.
    void beginMaking(CoreGraphics::Size size);

    std::shared_ptr<PictureLedger> m_ledger;
    // The size to make for a box of `size` pixels: the largest box that asked in this paint or the
    // last. A picture shown in boxes of two sizes (one address in two <img>s) is made once, for the
    // larger, and drawn smaller in the other, instead of being made again for each in turn.
    CoreGraphics::Size largestAsked(CoreGraphics::Size size);

    std::shared_ptr<const CoreGraphics::Image> m_pixels;
    int m_pixelsFrame = 0; // the frame they show
    unsigned m_shownIn = 0;
    unsigned m_askedIn = 0; // the paint that last asked for its pixels
    CoreGraphics::Size m_largestNow{}, m_largestBefore{};
    bool m_broken = false;
    // Pixels under way off the main thread: what the ledger counts for them meanwhile, and whether
    // a paint let the picture go since (they are then not kept).
    bool m_making = false;
    size_t m_makingBytes = 0;
    bool m_letGoWhileMaking = false;
};

} // namespace WebKit::detail
