// A page's pictures: what its <img> elements (in the document or not: a tracking pixel made by
// new Image() is never put in) and its CSS backgrounds name, fetched through the page once an
// address, each picture's "load" or "error" fired at it when its fetch answers, and what came
// kept as it came (the encoded bytes, whose header gives the picture's own size for layout and
// naturalWidth). Pixels are made only when a paint shows a picture, at the size it is drawn (the
// box times the screen's scale, never above the picture's own), within what the page may hold
// (its frame tree's memory bound: when the page must hold more to show what it shows, the tree is
// stopped), and let go of after a paint that neither showed the picture nor found it near what
// it showed: so a picture hidden, taken out or scrolled far away costs its bytes and no pixels,
// and is decoded again when shown again. The decoding a paint does takes at most the share of
// time it is given: what is left shows on a later paint. What the store holds (bytes and
// pixels) is what the page's memory counts of its pictures. Each kind of picture is a
// ShownPicture that says what it keeps and makes its pixels for a size (a fetched PNG, JPEG or GIF
// decodes them, an animated GIF its frame of the moment; an SVG document draws them off the main
// thread), made from what its fetch brought (a picture past the decoding bounds refused in one
// line). A canvas's bitmap is none of the store's: pixels that cannot be made again are counted
// where they are kept, with the page's script heap (CanvasElements::memoryBytes,
// ScriptHeap::countAlso). Main thread only.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/detail/ShownPicture.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace WebKit {

class Element;
class FrameTreeBudget;
class Node;

class PictureStore {
public:
    struct Client {
        // Fetches `url`; `done` gets the body or nothing, and the type the answer named ("" for
        // none), on this turn or a later one.
        std::function<void(const std::string& url,
                           std::function<void(std::optional<std::string> body, std::string mimeType)> done)>
            fetch;
        // Runs `work` on a later turn, while the page is there and was not stopped since.
        std::function<void(std::function<void()> work)> post;
        // A picture's source as an absolute address, as the document resolves it.
        std::function<std::optional<std::string>(std::string_view source)> resolve;
        // Fires "load" or "error" at a picture.
        std::function<void(Element& picture, bool loaded)> tell;
        // Keeps a picture's script object while it waits for its fetch (true), or lets it go.
        std::function<void(Node& picture, bool hold)> holdWhileLoading;
        // A fetch begins that the page's load event waits for: whether it waits (it does while the
        // page loads); releaseLoad when the fetch answered (not when the page stopped meanwhile).
        std::function<bool()> holdLoad;
        std::function<void()> releaseLoad;
        // A picture came: the page is laid out again.
        std::function<void()> changed;
        // Pixels made off the main thread are ready: the page is painted again.
        std::function<void()> redraw;
        // Pixels to a CSS pixel on the page's screen (an SVG document draws at it).
        std::function<double()> scale;
        // The document's address, to name what is said of its inline pictures.
        std::function<std::string()> documentURL;
    };

    // `tree`: the frame tree whose memory bound the pictures count against (none: no bound).
    PictureStore(Client client, std::shared_ptr<FrameTreeBudget> tree);
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // An <img> element's src changed, or (`inserted`) the element was put in the document, which
    // loads it only if it has not asked for that address yet.
    void sourceChanged(Element& image, bool inserted = false);
    // Stops waiting for every fetch: their answers are dropped (the page's own), and the pictures
    // that waited are let go.
    void stop();

    // The picture a source names (an <img> src or a background's url), for the layout: null while
    // it has none, and one it has not asked for yet is fetched after the layout (askForWanted).
    std::shared_ptr<Picture> pictureFor(const std::string& source);
    void askForWanted();
    // The picture an inline <svg> element shows: its subtree serialised to an SVG document (its
    // currentColor `color`),
    // kept while the element's text stays the same (its pixels with it), made anew when it
    // changes; null when it is refused (said once for that text).
    std::shared_ptr<Picture> pictureOfElement(const Element& svg, const CoreGraphics::Color& color);
    // A layout ended: the inline pictures it did not ask for (their element gone or hidden) are
    // let go of.
    void laidOut();
    // An <img> element's picture's own size, if it has one (naturalWidth, naturalHeight).
    std::optional<CoreGraphics::Size> naturalSizeOf(const Element& image) const;
    // The pixels of the picture at `url` (absolute) at its own size, for a canvas to draw from:
    // made now if need be, whatever a paint's share (the script that draws pays with its time; an
    // SVG document's are drawn off the main thread while it waits, within the picture's bounds);
    // counted as the picture's until a paint lets them go. Null while there is no picture there.
    std::shared_ptr<const CoreGraphics::Image> ownSizePixels(const std::string& url);

    // Around a paint of the page: pixels made in it take `share` at most together (at least one
    // picture's are made), and what it neither showed nor kept is let go of at its end. endPaint
    // answers how long making pixels took, whether some were left for a later paint, and when
    // (on the monotonic clock) a picture it showed moves on to its next frame.
    void beginPaint(std::chrono::steady_clock::duration share);
    struct Painted {
        std::chrono::steady_clock::duration making{};
        bool deferred = false;
        std::optional<double> nextFrameAt;
    };
    Painted endPaint();

    // What the pictures hold: their bytes and the pixels made of them.
    size_t memoryBytes() const { return m_keptBytes + m_ledger->bytes; }
    // Whether documents are being read, or pixels made, off the main thread: what they show comes
    // on a later paint.
    bool workUnderWay() const;

private:
    class Fetched;

    // Fetches a picture's address: what comes is a picture of its kind (a PNG or JPEG, or an SVG
    // document by its type or its address and first bytes, which is read off the main thread
    // first), or none.
    void fetch(const std::string& url);
    // What came for a picture's address is there (null: no picture): its waiters are told.
    void arrived(const std::string& url, std::shared_ptr<detail::ShownPicture> picture, bool holdsLoad);
    // The box of pixels an icon's document fetched for `url` is drawn for as it is read: the size
    // an element that waits for it declares, while the page has room for it; none for another.
    std::optional<CoreGraphics::Size> drawAheadSize(const std::string& url, size_t textBytes) const;
    void madeOffTheMainThread();
    void askRedraw();
    void tellPicture(const std::weak_ptr<Node>& waiter, const std::string& url, bool loaded);
    // A picture waiting for the load event of an address is kept, with its script object, until it
    // is told; false when it waits for that address already (it was given its src before it was
    // put in the document).
    bool holdPicture(Node& picture, const std::string& url);
    // It waits no more for that address (false: it did not); its script object is still held.
    bool stopWaiting(Node& picture, const std::string& url);
    void releasePictures();
    // Whether `bytes` more may be held: what the paint under way has not shown is let go of first
    // if it must; past the tree's bound the tree is stopped.
    bool makeRoom(size_t bytes);
    void letGoUnshown();

    Client m_client;
    std::shared_ptr<FrameTreeBudget> m_tree;
    std::shared_ptr<detail::PictureLedger> m_ledger = std::make_shared<detail::PictureLedger>();
    // What each fetched address gave: its picture, or null when no picture came.
    std::unordered_map<std::string, std::shared_ptr<detail::ShownPicture>> m_pictures;
    size_t m_keptBytes = 0; // what the pictures keep besides their pixels (their bytes)
    // Inline <svg> elements' pictures, by element: a hash of its text, its picture (null: refused),
    // and whether a layout since the last laidOut() asked for it.
    struct InlineSvg {
        std::weak_ptr<const Node> element;
        size_t textHash = 0;
        std::shared_ptr<detail::ShownPicture> picture;
        bool asked = true;
        uint64_t reading = 0; // which reading of its text it waits for (0: none, it is read)
    };
    std::unordered_map<const Element*, InlineSvg> m_inline;
    bool m_inlineChanged = false; // what the inline pictures keep changed in the layout under way
    void forgetInline(InlineSvg& entry);
    std::unordered_set<std::string> m_requested;
    // The addresses whose documents are being read, with which reading each waits for and what the
    // ledger counts meanwhile for the pixels drawn with it.
    struct Reading {
        uint64_t reading = 0;
        size_t drawingBytes = 0;
    };
    std::unordered_map<std::string, Reading> m_reading;
    uint64_t m_readings = 0;
    bool m_redrawAsked = false;
    bool m_redrawDue = false;          // pixels made wait for the others under way, a frame at most
    std::vector<std::string> m_wanted; // sources the layout met that were not asked for yet
    // Pictures waiting for their fetch to answer (then told "load" or "error"), by address.
    std::unordered_map<std::string, std::vector<std::weak_ptr<Node>>> m_waiters;
    // The address each picture last asked for, and when to drop the entries of pictures gone.
    std::unordered_map<const Node*, std::pair<std::weak_ptr<Node>, std::string>> m_askedSources;
    size_t m_askedSourcesPruneAt = 64;
    // The pictures held until their load event, with the addresses each waits for.
    std::unordered_map<const Node*, std::pair<std::shared_ptr<Node>, std::vector<std::string>>>
        m_heldPictures;
    // The paint under way: when its share of making pixels ends, what it took.
    std::chrono::steady_clock::time_point m_paintDeadline;
    std::chrono::steady_clock::duration m_making{};
    bool m_madeInPaint = false;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace WebKit
