#include "platform/webkit/detail/PictureStore.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/EncodedImage.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "platform/webkit/detail/SvgPicture.h"
#include "platform/webkit/detail/SvgSerializer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace WebKit {

namespace {

// Only a small document (an icon's few kilobytes) in a small box (an icon's or a logo's) is
// drawn ahead of the paint that shows it: a larger one may cost more than that paint would let it
// take, and waits for it.
constexpr size_t MakeAheadTextBytes = 16 * 1024;
constexpr double MakeAheadSide = 512;

// "20" or "20px" (a bare number counts pixels), at most MakeAheadSide: CSS pixels, or nothing.
std::optional<CoreGraphics::Float> pixelLength(std::string_view text)
{
    const std::string trimmed = Foundation::trim(text);
    text = trimmed;
    if (text.ends_with("px"))
        text.remove_suffix(2);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0) || value > MakeAheadSide)
        return std::nullopt;
    return CoreGraphics::Float(value);
}

// The size a picture's element declares for itself, which its box most likely has: its inline
// style's width and height, else its width and height attributes, in pixels.
std::optional<CoreGraphics::Size> declaredSize(const Element& element)
{
    std::optional<CoreGraphics::Float> width, height;
    for (const auto& [name, value] : element.style()) {
        if (name == "width")
            width = pixelLength(value);
        else if (name == "height")
            height = pixelLength(value);
    }
    if (!width && !height) {
        const std::string* widthText = element.attributeValue("width");
        const std::string* heightText = element.attributeValue("height");
        if (widthText && heightText) {
            width = pixelLength(*widthText);
            height = pixelLength(*heightText);
        }
    }
    if (!width || !height)
        return std::nullopt;
    return CoreGraphics::Size{*width, *height};
}

} // namespace

// A fetched picture: its encoded bytes, decoded at the size drawn. An animated one (a GIF of
// several frames) plays on the clock from the paint that first shows it, each frame made at its
// own size from the one before.
class PictureStore::Fetched final : public detail::ShownPicture {
public:
    Fetched(CoreGraphics::EncodedImage encoded, std::shared_ptr<detail::PictureLedger> ledger)
        : ShownPicture(std::move(ledger)), m_encoded(std::move(encoded))
    {
    }

    CoreGraphics::Size naturalSize() const override
    {
        return {CoreGraphics::Float(m_encoded.width()), CoreGraphics::Float(m_encoded.height())};
    }

    size_t keptBytes() const override { return m_encoded.byteCount(); }

protected:
    CoreGraphics::Size madeSize(CoreGraphics::Size pixels) const override
    {
        auto clampToInt = [](CoreGraphics::Float side) {
            return int(std::min<CoreGraphics::Float>(std::ceil(side - 1e-6), INT_MAX));
        };
        auto size = animated() ? m_encoded.decodedSize(m_encoded.width(), m_encoded.height())
                               : m_encoded.decodedSize(clampToInt(pixels.width), clampToInt(pixels.height));
        return {CoreGraphics::Float(size.width), CoreGraphics::Float(size.height)};
    }
    std::optional<CoreGraphics::Image> make(CoreGraphics::Size size) override
    {
        if (!animated())
            return m_encoded.decoded(int(size.width), int(size.height));
        if (!m_frames)
            m_frames.emplace(m_encoded);
        return m_frames->frame(m_moment.frame);
    }
    int frameNow() override
    {
        if (!animated())
            return 0;
        const double now = Foundation::Clock::monotonic();
        if (!m_began)
            m_began = now;
        m_moment = m_encoded.momentAt(std::chrono::milliseconds(std::llround((now - *m_began) * 1000)));
        return m_moment.frame;
    }
    std::optional<double> nextFrameAt() const override
    {
        if (!m_began || !m_moment.next)
            return std::nullopt;
        return *m_began + std::chrono::duration<double>(*m_moment.next).count();
    }
    void letGoOfMore() override { m_frames.reset(); }

private:
    bool animated() const { return m_encoded.frameCount() > 1; }

    CoreGraphics::EncodedImage m_encoded;
    std::optional<CoreGraphics::EncodedImage::Frames> m_frames; // while it is shown
    std::optional<double> m_began;                              // on the monotonic clock
    CoreGraphics::EncodedImage::Moment m_moment;
};

PictureStore::PictureStore(Client client, std::shared_ptr<FrameTreeBudget> tree)
    : m_client(std::move(client)), m_tree(std::move(tree))
{
    m_ledger->mayMake = [this] {
        return !m_madeInPaint || std::chrono::steady_clock::now() < m_paintDeadline;
    };
    m_ledger->makeRoom = [this](size_t bytes) { return makeRoom(bytes); };
    m_ledger->made = [this](std::chrono::steady_clock::duration took) {
        m_madeInPaint = true;
        m_making += took;
        if (m_tree)
            m_tree->memoryChanged();
    };
    m_ledger->ready = [this] { madeOffTheMainThread(); };
    m_ledger->line = CoreGraphics::SvgQueue::Line::create();
}

PictureStore::~PictureStore()
{
    // A layout that outlives the page may keep pictures: they make nothing from now on.
    m_ledger->mayMake = nullptr;
    m_ledger->makeRoom = nullptr;
    m_ledger->made = nullptr;
    m_ledger->ready = nullptr;
    // What of its documents waits to be read or drawn is dropped.
    m_ledger->line->close();
    releasePictures();
}

// A picture loads wherever it is, in the document or not, and is kept until its load event. As in
// browsers, what loads it is its src, not its going into the document: one shown from its load
// event is not loaded (nor told) again.
void PictureStore::sourceChanged(Element& image, bool inserted)
{
    auto src = image.attribute("src");
    auto url = src ? m_client.resolve(*src) : std::nullopt;
    if (!url)
        return;
    auto& asked = m_askedSources[&image];
    if (inserted && asked.first.lock().get() == &image && asked.second == *url)
        return;
    asked = {image.weak_from_this(), *url};
    if (m_askedSources.size() >= m_askedSourcesPruneAt) {
        std::erase_if(m_askedSources, [](const auto& entry) { return entry.second.first.expired(); });
        m_askedSourcesPruneAt = std::max<size_t>(64, 2 * m_askedSources.size());
    }
    std::weak_ptr<Node> waiter = image.shared_from_this();
    if (!holdPicture(image, *url))
        return;
    if (auto answer = m_pictures.find(*url); answer != m_pictures.end()) {
        // Fetched before: its event comes on a later turn all the same.
        m_client.post([this, waiter, url = *url, loaded = answer->second != nullptr] {
            tellPicture(waiter, url, loaded);
        });
        return;
    }
    m_waiters[*url].push_back(std::move(waiter));
    fetch(*url);
}

void PictureStore::stop()
{
    m_waiters.clear(); // their fetches' answers are dropped with the page's old turn
    releasePictures();
    // Its documents waiting to be read or drawn are dropped with their line; a later paint asks
    // for what it shows again, on a new one.
    m_ledger->line->close();
    m_ledger->line = CoreGraphics::SvgQueue::Line::create();
    for (const auto& [url, picture] : m_pictures)
        if (picture)
            picture->stopMaking();
    for (auto& [element, entry] : m_inline)
        if (entry.picture)
            entry.picture->stopMaking();
    for (const auto& [url, reading] : m_reading)
        m_ledger->bytes -= reading.drawingBytes;
    m_reading.clear();
    // Inline pictures whose reading was dropped are read again when laid out.
    std::erase_if(m_inline, [](const auto& entry) { return entry.second.reading != 0; });
}

bool PictureStore::workUnderWay() const
{
    return m_ledger->making != 0 || !m_reading.empty() ||
           std::any_of(m_inline.begin(), m_inline.end(),
                       [](const auto& entry) { return entry.second.reading != 0; });
}

void PictureStore::madeOffTheMainThread()
{
    if (m_tree)
        m_tree->memoryChanged();
    if (!m_client.redraw)
        return;
    // As a screen shows in one paint whatever came within a frame, pixels made while others are
    // still under way wait for them, a frame at most: a page of icons drawn on a few threads is
    // painted again once or twice, not after every few icons.
    if (m_ledger->making > 0) {
        if (m_redrawDue || m_redrawAsked)
            return;
        m_redrawDue = true;
        Dispatch::Queue::main().after(1.0 / 60, [this, alive = std::weak_ptr<int>(m_lifetime)] {
            if (!alive.expired() && m_redrawDue)
                askRedraw();
        });
        return;
    }
    askRedraw();
}

void PictureStore::askRedraw()
{
    // Whatever comes within a turn is shown by one paint.
    m_redrawDue = false;
    if (m_redrawAsked)
        return;
    m_redrawAsked = true;
    m_client.post([this] {
        m_redrawAsked = false;
        m_client.redraw();
    });
}

// A picture's "load" or "error", if it still shows that address.
void PictureStore::tellPicture(const std::weak_ptr<Node>& waiter, const std::string& url, bool loaded)
{
    auto node = waiter.lock();
    if (!node || !node->isElement())
        return;
    auto& image = static_cast<Element&>(*node);
    auto src = image.attribute("src");
    // It no longer waits (its listeners may give it this address again), but its script object
    // stays for the event.
    const bool waited = stopWaiting(image, url);
    if (src && m_client.resolve(*src) == url)
        m_client.tell(image, loaded);
    if (waited)
        m_client.holdWhileLoading(image, false);
}

bool PictureStore::holdPicture(Node& picture, const std::string& url)
{
    auto& [node, urls] = m_heldPictures[&picture];
    if (std::find(urls.begin(), urls.end(), url) != urls.end())
        return false;
    if (!node)
        node = picture.shared_from_this();
    urls.push_back(url);
    m_client.holdWhileLoading(picture, true);
    return true;
}

bool PictureStore::stopWaiting(Node& picture, const std::string& url)
{
    auto it = m_heldPictures.find(&picture);
    if (it == m_heldPictures.end())
        return false;
    auto& urls = it->second.second;
    auto waiting = std::find(urls.begin(), urls.end(), url);
    if (waiting == urls.end())
        return false;
    urls.erase(waiting);
    if (urls.empty())
        m_heldPictures.erase(it); // the caller holds the picture
    return true;
}

void PictureStore::releasePictures()
{
    auto held = std::exchange(m_heldPictures, {});
    for (const auto& [picture, hold] : held)
        for (size_t i = 0; i < hold.second.size(); ++i)
            m_client.holdWhileLoading(*hold.first, false);
}

// What came is kept as its bytes: the header gives the picture's size, and nothing is decoded
// until a paint shows it.
void PictureStore::fetch(const std::string& url)
{
    if (!m_requested.insert(url).second)
        return;
    const bool holdsLoad = m_client.holdLoad();
    m_client.fetch(url, [this, url, holdsLoad](std::optional<std::string> body, std::string mimeType) {
        if (body && detail::SvgPicture::isSvg(*body, url, mimeType)) {
            // Read off the main thread: the picture comes (and its load event) once it is read,
            // an icon's with its pixels drawn for the box its element declares.
            const uint64_t reading = ++m_readings;
            const auto ahead = drawAheadSize(url, body->size());
            const size_t drawingBytes = ahead ? size_t(ahead->width) * size_t(ahead->height) * 4 : 0;
            m_ledger->bytes += drawingBytes;
            m_reading[url] = {reading, drawingBytes};
            detail::SvgPicture::read(
                std::move(*body), url, m_client.scale ? m_client.scale() : 1, m_ledger,
                [this, alive = std::weak_ptr<int>(m_lifetime), url, holdsLoad,
                 reading](std::shared_ptr<detail::SvgPicture> picture) {
                    if (alive.expired())
                        return;
                    auto it = m_reading.find(url);
                    if (it == m_reading.end() || it->second.reading != reading)
                        return; // the page stopped meanwhile
                    m_ledger->bytes -= it->second.drawingBytes;
                    m_reading.erase(it);
                    arrived(url, std::move(picture), holdsLoad);
                },
                ahead);
            return;
        }
        std::shared_ptr<detail::ShownPicture> picture;
        std::string refusal;
        if (body) {
            if (auto encoded = CoreGraphics::EncodedImage::fromBytes(std::move(*body), &refusal))
                picture = std::make_shared<Fetched>(std::move(*encoded), m_ledger);
            else if (!refusal.empty())
                Foundation::log("Refused to show the picture %s: %s",
                                Foundation::URL::stringWithoutUserInfo(url), refusal);
        }
        arrived(url, std::move(picture), holdsLoad);
    });
}

void PictureStore::arrived(const std::string& url, std::shared_ptr<detail::ShownPicture> picture,
                           bool holdsLoad)
{
    if (picture)
        m_keptBytes += picture->keptBytes();
    m_pictures[url] = picture;
    if (picture) {
        m_client.changed();
        if (m_tree)
            m_tree->memoryChanged();
    }
    auto waiters = std::move(m_waiters[url]);
    m_waiters.erase(url);
    for (const auto& waiter : waiters)
        tellPicture(waiter, url, picture != nullptr);
    if (holdsLoad)
        m_client.releaseLoad();
}

std::optional<CoreGraphics::Size> PictureStore::drawAheadSize(const std::string& url, size_t textBytes) const
{
    // Only a small document is drawn with its reading: a larger one may cost more than the paint
    // that shows it would let it take, and waits for it.
    auto waiters = m_waiters.find(url);
    if (textBytes > MakeAheadTextBytes || !m_client.scale || waiters == m_waiters.end())
        return std::nullopt;
    for (const auto& waiter : waiters->second) {
        auto node = waiter.lock();
        if (!node || !node->isElement())
            continue;
        auto size = declaredSize(static_cast<const Element&>(*node));
        if (!size)
            continue;
        const double scale = m_client.scale();
        const CoreGraphics::Size drawn =
            detail::SvgPicture::drawnSizeFor({size->width * scale, size->height * scale});
        // Only while the page has room for them: drawing ahead never stops a page.
        if (m_tree && double(drawn.width) * drawn.height * 4 > double(m_tree->memoryRoom()))
            return std::nullopt;
        return drawn;
    }
    return std::nullopt;
}

std::shared_ptr<Picture> PictureStore::pictureFor(const std::string& source)
{
    // Pictures are kept under their absolute address; a source may be relative.
    std::string url = m_client.resolve(source).value_or(source);
    auto it = m_pictures.find(url);
    if (it != m_pictures.end())
        return it->second;
    if (!m_requested.count(url))
        m_wanted.push_back(std::move(url));
    return nullptr;
}

void PictureStore::askForWanted()
{
    if (m_wanted.empty())
        return;
    // On a later turn: a fetch may answer at once and change the page being laid out.
    m_client.post([this, wanted = std::exchange(m_wanted, {})] {
        for (const auto& url : wanted)
            fetch(url);
    });
}

std::shared_ptr<Picture> PictureStore::pictureOfElement(const Element& svg, const CoreGraphics::Color& color)
{
    // Serialised on every layout: the element's subtree may have changed in any way, and its
    // text is what a picture of it is kept by (a hash of it: a refused document keeps nothing).
    auto serialised = detail::SvgSerializer::document(svg, CoreGraphics::SvgDocument::MaximumBytes, color);
    const size_t textHash = std::hash<std::string>{}(serialised.text);
    auto it = m_inline.find(&svg);
    if (it != m_inline.end() && it->second.element.lock().get() == &svg && it->second.textHash == textHash) {
        it->second.asked = true;
        return it->second.picture;
    }
    if (it != m_inline.end()) {
        forgetInline(it->second);
        m_inline.erase(it);
    }
    const std::string name =
        "of an inline <svg> element of " + (m_client.documentURL ? m_client.documentURL() : std::string());
    const uint64_t reading = serialised.complete ? ++m_readings : 0;
    m_inline.emplace(&svg, InlineSvg{svg.weak_from_this(), textHash, nullptr, true, reading});
    if (!serialised.complete) {
        detail::SvgPicture::sayRefused(
            name, "it is larger than " + std::to_string(CoreGraphics::SvgDocument::MaximumBytes >> 20) +
                      " MB as a document");
        return nullptr;
    }
    // Read off the main thread: it shows once it is read, laid out again then.
    detail::SvgPicture::read(std::move(serialised.text), name, m_client.scale ? m_client.scale() : 1,
                             m_ledger,
                             [this, alive = std::weak_ptr<int>(m_lifetime), element = &svg,
                              reading](std::shared_ptr<detail::SvgPicture> picture) {
                                 if (alive.expired())
                                     return;
                                 auto it = m_inline.find(element);
                                 if (it == m_inline.end() || it->second.reading != reading)
                                     return; // changed or gone meanwhile
                                 it->second.reading = 0;
                                 if (!picture)
                                     return; // refused (said)
                                 m_keptBytes += picture->keptBytes();
                                 it->second.picture = std::move(picture);
                                 if (m_tree)
                                     m_tree->memoryChanged();
                                 m_client.changed();
                             });
    return nullptr;
}

void PictureStore::forgetInline(InlineSvg& entry)
{
    if (entry.picture)
        m_keptBytes -= entry.picture->keptBytes();
    entry.picture.reset();
}

void PictureStore::laidOut()
{
    bool changed = std::exchange(m_inlineChanged, false);
    for (auto it = m_inline.begin(); it != m_inline.end();) {
        if (it->second.asked && !it->second.element.expired()) {
            it->second.asked = false;
            ++it;
            continue;
        }
        forgetInline(it->second);
        it = m_inline.erase(it);
        changed = true;
    }
    if (changed && m_tree)
        m_tree->memoryChanged();
}

std::optional<CoreGraphics::Size> PictureStore::naturalSizeOf(const Element& image) const
{
    const std::string* src = image.attributeValue("src");
    auto url = src && !src->empty() ? m_client.resolve(*src) : std::nullopt;
    auto it = url ? m_pictures.find(*url) : m_pictures.end();
    if (it == m_pictures.end() || !it->second)
        return std::nullopt;
    return it->second->naturalSize();
}

std::shared_ptr<const CoreGraphics::Image> PictureStore::ownSizePixels(const std::string& url)
{
    auto it = m_pictures.find(url);
    if (it == m_pictures.end() || !it->second)
        return nullptr;
    return it->second->pixelsNow(it->second->naturalSize());
}

void PictureStore::beginPaint(std::chrono::steady_clock::duration share)
{
    ++m_ledger->paint;
    m_ledger->deferred = false;
    m_ledger->nextFrameAt.reset();
    m_paintDeadline = std::chrono::steady_clock::now() + share;
    m_making = {};
    m_madeInPaint = false;
}

PictureStore::Painted PictureStore::endPaint()
{
    letGoUnshown();
    return {m_making, m_ledger->deferred, std::exchange(m_ledger->nextFrameAt, std::nullopt)};
}

void PictureStore::letGoUnshown()
{
    const size_t before = m_ledger->bytes;
    for (const auto& [url, picture] : m_pictures)
        if (picture && !picture->shownInLastPaint())
            picture->letGo();
    for (const auto& [element, entry] : m_inline)
        if (entry.picture && !entry.picture->shownInLastPaint())
            entry.picture->letGo();
    if (m_ledger->bytes != before && m_tree)
        m_tree->memoryChanged();
}

bool PictureStore::makeRoom(size_t bytes)
{
    if (!m_tree || bytes <= m_tree->memoryRoom())
        return true;
    letGoUnshown();
    return m_tree->mayHold(bytes);
}

} // namespace WebKit
