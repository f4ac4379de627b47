// Canvas elements: their size, their context's making and reset, the pictures they paint, their
// pixels exported, the gradients and patterns and ImageData script holds, and the pictures
// they draw from.
#include "platform/webkit/detail/CanvasElements.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WebKit {

namespace {

// A canvas side as its attribute gives it: the rules for non-negative integers (blanks, an
// optional "+", digits, anything after them ignored); none for anything else or past 2^31 - 1.
std::optional<int> canvasSide(const std::string* text)
{
    if (!text)
        return std::nullopt;
    size_t at = text->find_first_not_of(" \t\n\f\r");
    if (at == std::string::npos)
        return std::nullopt;
    if ((*text)[at] == '+')
        ++at;
    int64_t value = 0;
    size_t digits = 0;
    for (; at < text->size() && (*text)[at] >= '0' && (*text)[at] <= '9'; ++at, ++digits) {
        value = value * 10 + ((*text)[at] - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    return int(value);
}

// The size of an ImageData script asks for: whole pixels, not zero.
int imageDataSide(duk_context* c, duk_idx_t index, const char* what)
{
    double value = duk_to_number(c, index);
    if (!std::isfinite(value))
        throw DomError("TypeError", Foundation::format("The %s is not a finite number.", what));
    value = std::trunc(std::fabs(value));
    if (value == 0)
        throw DomError("IndexSizeError", Foundation::format("The %s is 0.", what));
    return value > double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                               : int(value);
}

} // namespace

CanvasSize canvasSizeOf(const Element& canvas)
{
    CanvasSize size;
    if (auto width = canvasSide(canvas.attributeValue("width")))
        size.width = *width;
    if (auto height = canvasSide(canvas.attributeValue("height")))
        size.height = *height;
    return size;
}

CanvasElements::CanvasElements(ScriptBindings& bindings, FrameCalls& frame)
    : m_bindings(bindings), m_frame(frame)
{
    // What the canvases keep counts against the page's budget with its heap.
    bindings.heap().countAlso(memoryBytes());
}

void CanvasElements::install()
{
    duk_context* c = m_bindings.heap().context();
    for (auto [kept, name] :
         {std::pair{&m_contextProto, "canvasContextProto"},
          std::pair{&m_gradientProto, "canvasGradientProto"},
          std::pair{&m_patternProto, "canvasPatternProto"}, std::pair{&m_imageDataProto, "imageDataProto"}}) {
        *kept = m_bindings.stashObject(name);
        duk_pop(c);
    }
    // A gradient's or pattern's object going frees what it kept.
    duk_push_heap_stash(c);
    m_bindings.heap().pushFunction(
        [this](duk_context* c) {
            duk_get_prop_string(c, 0, PaintKey);
            auto id = uint32_t(duk_get_uint(c, -1));
            duk_pop(c);
            if (m_paints.erase(id))
                countPaints();
            return duk_ret_t(0);
        },
        2);
    m_paintFinalizer = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "canvasPaintFinalizer");
    duk_pop(c);
    installElement();
    installContext();
    installImageData();
}

CanvasElements::~CanvasElements() = default;

Element& CanvasElements::thisCanvas(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    if (!element.hasTag("canvas"))
        throw DomError("TypeError", "Illegal invocation");
    return element;
}

CanvasElements::Canvas& CanvasElements::canvasOf(Element& element)
{
    auto it = m_canvases.find(&element);
    if (it != m_canvases.end() && it->second.node.lock().get() == &element)
        return it->second;
    if (it != m_canvases.end()) { // an earlier canvas at the same address is gone
        m_canvasBytes -= it->second.countedBytes;
        m_canvases.erase(it);
    }
    if (m_canvases.size() >= m_pruneAt) {
        prune();
        m_pruneAt = std::max<size_t>(64, 2 * m_canvases.size());
    }
    Canvas& canvas = m_canvases[&element];
    canvas.node = element.weak_from_this();
    canvas.size = canvasSizeOf(element);
    return canvas;
}

CanvasElements::Canvas& CanvasElements::thisContext(duk_context* c)
{
    duk_push_this(c);
    duk_get_prop_string(c, -1, OwnerKey);
    Node* node = m_bindings.nodeAt(-1);
    duk_pop_2(c);
    if (!node || !node->isElement())
        throw DomError("TypeError", "Illegal invocation");
    return canvasOf(static_cast<Element&>(*node));
}

void CanvasElements::prune()
{
    std::erase_if(m_canvases, [this](const auto& entry) {
        if (!entry.second.node.expired())
            return false;
        m_canvasBytes -= entry.second.countedBytes;
        return true;
    });
    m_bytes = m_canvasBytes + m_paintBytes + m_sourceBytes;
}

void CanvasElements::wrapperReleased(const Node* node)
{
    auto it = m_canvases.find(node);
    if (it == m_canvases.end() || !it->second.node.expired())
        return;
    m_canvasBytes -= it->second.countedBytes;
    m_canvases.erase(it);
    m_bytes = m_canvasBytes + m_paintBytes + m_sourceBytes;
}

void CanvasElements::recount(Canvas& canvas)
{
    size_t bytes = canvas.askedBytes + (canvas.bitmap ? canvas.bitmap->memoryBytes() : 0) +
                   canvas.savedFonts.capacity() * (sizeof(std::string) + 16);
    if (bytes == canvas.countedBytes)
        return;
    m_canvasBytes = m_canvasBytes - canvas.countedBytes + bytes;
    canvas.countedBytes = bytes;
    m_bytes = m_canvasBytes + m_paintBytes + m_sourceBytes;
}

void CanvasElements::countPaints()
{
    m_paintBytes = 0;
    for (const auto& [id, paint] : m_paints)
        m_paintBytes += paint.bytes + sizeof(paint) + 32;
    m_bytes = m_canvasBytes + m_paintBytes + m_sourceBytes;
}

void CanvasElements::logOnce(bool& logged, const std::string& line)
{
    if (logged)
        return;
    logged = true;
    m_bindings.host().logPageLine(line);
}

void CanvasElements::refused(CoreGraphics::Canvas2D::Refusal why)
{
    using Refusal = CoreGraphics::Canvas2D::Refusal;
    switch (why) {
    case Refusal::PathTooLong:
        logOnce(m_loggedPath,
                Foundation::format("Page: a canvas path was cut at %zu points (further cuts on this "
                                   "page are not logged)",
                                   CoreGraphics::Canvas2D::MaximumPathPoints));
        break;
    case Refusal::TooMuchWork:
        logOnce(m_loggedWork, "Page: a canvas drawing call was refused: it would take too long to draw "
                              "(further refusals on this page are not logged)");
        break;
    case Refusal::TooManySavedStates:
        logOnce(m_loggedSaves,
                Foundation::format("Page: a canvas context keeps at most %d saved states (further "
                                   "saves past it on this page are not logged)",
                                   CoreGraphics::Canvas2D::MaximumSavedStates));
        break;
    }
}

// A new bitmap at the canvas's size: within the pixel bound and what the page may still hold, or a
// stand-in that keeps the context's state and shows nothing.
void CanvasElements::reset(Canvas& canvas)
{
    canvas.bitmap.reset();
    canvas.askedBytes = 0;
    canvas.originClean = true;
    canvas.font = "10px sans-serif";
    canvas.savedFonts.clear();
    canvas.changed = true;
    recount(canvas);
    const int64_t pixels = int64_t(canvas.size.width) * int64_t(canvas.size.height);
    const size_t bytes = size_t(pixels) * 4;
    ScriptHeap& heap = m_bindings.heap();
    canvas.shown = false;
    if (pixels > CanvasPixelLimit) {
        logOnce(
            m_loggedTooLarge,
            Foundation::format("Page: a canvas of %dx%d pixels gets no bitmap: past the bound of %lld pixels "
                               "(further ones on this page are not logged)",
                               canvas.size.width, canvas.size.height, (long long)CanvasPixelLimit));
    } else if (pixels > 0 && heap.bytesCounted() + bytes > heap.limits().memoryBytes) {
        // Counted as asked for: the page has spent its budget, and its script stops as at any
        // allocation past it (the page's stop is the one line said).
        canvas.askedBytes = bytes;
    } else if (pixels > 0) {
        canvas.bitmap = CoreGraphics::Canvas2D::create(canvas.size.width, canvas.size.height);
        canvas.shown = canvas.bitmap != nullptr;
    }
    if (!canvas.bitmap)
        canvas.bitmap = CoreGraphics::Canvas2D::create(1, 1);
    canvas.bitmap->setRefusalHandler([this](CoreGraphics::Canvas2D::Refusal why) { refused(why); });
    recount(canvas);
}

void CanvasElements::drew(Canvas& canvas)
{
    canvas.changed = true;
    recount(canvas);
    if (!canvas.shown || m_displayAsked)
        return;
    m_displayAsked = true;
    m_frame.needsDisplay();
}

std::shared_ptr<const CoreGraphics::Image> CanvasElements::pictureOf(const Element& element)
{
    m_displayAsked = false;
    auto it = m_canvases.find(&element);
    if (it == m_canvases.end() || it->second.node.lock().get() != &element)
        return nullptr;
    Canvas& canvas = it->second;
    if (!canvas.shown || !canvas.bitmap)
        return nullptr;
    // A copy for the paint: the bitmap goes on changing under script.
    canvas.changed = false;
    return std::make_shared<const CoreGraphics::Image>(canvas.bitmap->image());
}

void CanvasElements::pushContext(duk_context* c, duk_idx_t wrapper, Canvas& canvas)
{
    wrapper = duk_normalize_index(c, wrapper);
    if (duk_get_prop_string(c, wrapper, ContextKey) && duk_is_object(c, -1))
        return;
    duk_pop(c);
    if (!canvas.bitmap)
        reset(canvas);
    duk_push_object(c);
    duk_push_heapptr(c, m_contextProto);
    duk_set_prototype(c, -2);
    // The context holds its canvas's script object, which holds the context: they go together,
    // and the canvas's node (with what it keeps here) lives as long as either.
    duk_dup(c, wrapper);
    duk_put_prop_string(c, -2, OwnerKey);
    duk_push_array(c);
    duk_put_prop_string(c, -2, SavedStylesKey);
    duk_dup(c, -1);
    duk_put_prop_string(c, wrapper, ContextKey);
}

duk_ret_t CanvasElements::getContext(duk_context* c)
{
    Element& element = thisCanvas(c);
    std::string kind = ScriptBindings::stringArgument(c, 0);
    if (kind != "2d") {
        duk_push_null(c);
        return 1;
    }
    Canvas& canvas = canvasOf(element);
    CanvasSize size = canvasSizeOf(element);
    if (int64_t(size.width) * int64_t(size.height) > CanvasPixelLimit) {
        logOnce(m_loggedTooLarge,
                Foundation::format("Page: a canvas of %dx%d pixels gets no context: past the bound of "
                                   "%lld pixels (further ones on this page are not logged)",
                                   size.width, size.height, (long long)CanvasPixelLimit));
        duk_push_null(c);
        return 1;
    }
    if (size.width != canvas.size.width || size.height != canvas.size.height) {
        canvas.size = size;
        canvas.bitmap.reset(); // its size was set as an attribute: made again below
    }
    prune();
    duk_push_this(c);
    pushContext(c, -1, canvas);
    return 1;
}

duk_ret_t CanvasElements::toDataURL(duk_context* c)
{
    Element& element = thisCanvas(c);
    Canvas& canvas = canvasOf(element);
    if (!canvas.originClean)
        throw DomError("SecurityError", "Failed to execute 'toDataURL' on 'HTMLCanvasElement': Tainted "
                                        "canvases may not be exported.");
    CanvasSize size = canvasSizeOf(element);
    int64_t pixels = int64_t(size.width) * int64_t(size.height);
    if (pixels == 0 || pixels > CanvasPixelLimit) {
        duk_push_string(c, "data:,");
        return 1;
    }
    std::optional<CoreGraphics::Image> image;
    if (canvas.shown && canvas.bitmap && canvas.size.width == size.width && canvas.size.height == size.height)
        image = canvas.bitmap->image();
    else
        image = CoreGraphics::Image::fromPixels(size.width, size.height,
                                                std::vector<uint32_t>(size_t(pixels)), true);
    std::string type = duk_is_undefined(c, 0)
                           ? "image/png"
                           : Foundation::asciiLowercase(ScriptBindings::stringArgument(c, 0));
    std::optional<Foundation::Data> bytes;
    if (type == "image/jpeg" && image) {
        double quality = duk_is_number(c, 1) ? duk_get_number(c, 1) : 0.92;
        if (!(quality >= 0 && quality <= 1))
            quality = 0.92;
        bytes = image->jpegData(quality);
    } else if (image) {
        type = "image/png";
        bytes = image->pngData();
    }
    if (!bytes) {
        duk_push_string(c, "data:,");
        return 1;
    }
    ScriptBindings::pushString(c, "data:" + type + ";base64," + bytes->base64Encoded());
    return 1;
}

const ScriptBindings::MemberMethodOf<CanvasElements> CanvasElements::CanvasMethods[] = {
    {"getContext", 2, &CanvasElements::getContext},
    {"toDataURL", 2, &CanvasElements::toDataURL},
};

void CanvasElements::installElement()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.canvasPrototype());
    for (bool height : {false, true}) {
        m_bindings.accessor(
            -1, height ? "height" : "width",
            [this, height](duk_context* c) {
                CanvasSize size = canvasSizeOf(thisCanvas(c));
                duk_push_int(c, height ? size.height : size.width);
                return duk_ret_t(1);
            },
            [this, height](duk_context* c) {
                Element& element = thisCanvas(c);
                // An unsigned long: read modulo 2^32, and a value past 2^31 - 1 is the default.
                uint32_t side = duk_to_uint32(c, 0);
                int given =
                    side > uint32_t(std::numeric_limits<int32_t>::max()) ? (height ? 150 : 300) : int(side);
                element.setAttribute(height ? "height" : "width", std::to_string(given));
                // Setting a side clears the bitmap and the context's state, even to the same value.
                Canvas& canvas = canvasOf(element);
                canvas.size = canvasSizeOf(element);
                duk_push_this(c);
                if (duk_get_prop_string(c, -1, ContextKey) && duk_is_object(c, -1)) {
                    duk_push_undefined(c);
                    duk_put_prop_string(c, -2, FillKey);
                    duk_push_undefined(c);
                    duk_put_prop_string(c, -2, StrokeKey);
                    duk_push_array(c);
                    duk_put_prop_string(c, -2, SavedStylesKey);
                    reset(canvas);
                    drew(canvas);
                }
                duk_pop_2(c);
                return duk_ret_t(0);
            });
    }
    m_bindings.methods(*this, CanvasMethods);
    duk_pop(c);
    // The interfaces' names, for the pages that test what they were given (`instanceof`): they
    // cannot be called, as in browsers.
    duk_push_global_object(c);
    for (auto [name, prototype] : {std::pair{"HTMLCanvasElement", m_bindings.canvasPrototype()},
                                   std::pair{"CanvasRenderingContext2D", m_contextProto}}) {
        m_bindings.method(-1, name, [](duk_context* c) {
            throw DomError("TypeError", "Illegal constructor");
            return duk_ret_t(0);
        });
        duk_get_prop_string(c, -1, name);
        duk_push_heapptr(c, prototype);
        duk_put_prop_string(c, -2, "prototype");
        duk_pop(c);
    }
    duk_pop(c);
}

// A gradient or pattern script holds: its object keeps the id of what is kept here.
void CanvasElements::pushPaint(duk_context* c, Paint paint, void* prototype)
{
    uint32_t id = m_nextPaint++;
    if (m_nextPaint == 0)
        m_nextPaint = 1;
    m_paints[id] = std::move(paint);
    countPaints();
    duk_push_object(c);
    duk_push_heapptr(c, prototype);
    duk_set_prototype(c, -2);
    duk_push_uint(c, id);
    duk_put_prop_string(c, -2, PaintKey);
    duk_push_heapptr(c, m_paintFinalizer);
    duk_set_finalizer(c, -2);
}

CanvasElements::Paint* CanvasElements::paintAt(duk_context* c, duk_idx_t index)
{
    if (!duk_is_object(c, index))
        return nullptr;
    duk_get_prop_string(c, index, PaintKey);
    bool has = duk_is_number(c, -1);
    auto id = uint32_t(duk_get_uint(c, -1));
    duk_pop(c);
    if (!has)
        return nullptr;
    auto it = m_paints.find(id);
    return it == m_paints.end() ? nullptr : &it->second;
}

void CanvasElements::installPaints()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_gradientProto);
    m_bindings.method(
        -1, "addColorStop",
        [this](duk_context* c) {
            duk_push_this(c);
            Paint* paint = paintAt(c, -1);
            duk_pop(c);
            if (!paint ||
                !std::holds_alternative<std::shared_ptr<CoreGraphics::CanvasGradient>>(paint->paint))
                throw DomError("TypeError", "Illegal invocation");
            if (duk_get_top(c) < 2)
                throw DomError(
                    "TypeError",
                    Foundation::format(
                        "Failed to execute 'addColorStop' on 'CanvasGradient': 2 arguments required, but "
                        "only %d present.",
                        int(duk_get_top(c))));
            double offset = duk_to_number(c, 0);
            if (!std::isfinite(offset))
                throw DomError(
                    "TypeError",
                    "Failed to execute 'addColorStop' on 'CanvasGradient': The provided double value "
                    "is non-finite.");
            if (offset < 0 || offset > 1)
                throw DomError("IndexSizeError",
                               Foundation::format("Failed to execute 'addColorStop' on 'CanvasGradient': The "
                                                  "provided value (%g) is outside the range (0.0, 1.0).",
                                                  offset));
            std::string text = ScriptBindings::stringArgument(c, 1);
            auto color = detail::parseCssColor(text);
            if (!color)
                throw DomError("SyntaxError",
                               "Failed to execute 'addColorStop' on 'CanvasGradient': The value provided ('" +
                                   text + "') could not be parsed as a color.");
            auto& gradient = std::get<std::shared_ptr<CoreGraphics::CanvasGradient>>(paint->paint);
            gradient->addColorStop(offset, *color);
            paint->bytes = gradient->memoryBytes();
            countPaints();
            return duk_ret_t(0);
        },
        2);
    duk_pop(c);
}

bool CanvasElements::isSameOrigin(const std::string& url)
{
    auto picture = Foundation::URL::fromString(url);
    auto page = Foundation::URL::fromString(m_bindings.host().document().url());
    if (!picture)
        return false;
    std::string scheme = Foundation::asciiLowercase(picture->scheme().value_or(""));
    if (scheme == "data")
        return true;
    if (!page)
        return false;
    // The phone's web view let a local page read its local files as its own.
    if (scheme == "file" && Foundation::asciiLowercase(page->scheme().value_or("")) == "file")
        return true;
    std::string origin = ScriptBindings::originOf(*picture);
    return origin != "null" && origin == ScriptBindings::originOf(*page);
}

CanvasElements::Source CanvasElements::sourceAt(duk_context* c, duk_idx_t index)
{
    Node* node = m_bindings.nodeAt(index);
    Element* element = node && node->isElement() ? static_cast<Element*>(node) : nullptr;
    bool picture = element && element->hasTag("img"), video = element && element->hasTag("video");
    if (!element || (!picture && !video && !element->hasTag("canvas")))
        throw DomError("TypeError",
                       "The provided value is not of type '(HTMLCanvasElement or HTMLImageElement or "
                       "HTMLVideoElement)'.");
    Source source;
    if (picture || video) {
        // An img's picture, or a video's poster (nothing is decoded of its video).
        auto address = element->attribute(picture ? "src" : "poster");
        auto url = address && !address->empty() ? m_bindings.host().resolve(*address) : std::nullopt;
        if (!url)
            return source;
        // Known before its pixels: a picture of another origin whose pixels are still being drawn
        // off the main thread (an SVG document) taints what draws it all the same.
        source.originClean = isSameOrigin(*url);
        source.image = sourcePixels(*url);
        if (!source.image)
            return source;
        source.width = source.image->width();
        source.height = source.image->height();
        return source;
    }
    Canvas& canvas = canvasOf(*element);
    CanvasSize size = canvasSizeOf(*element);
    if (size.width == 0 || size.height == 0)
        throw DomError("InvalidStateError",
                       "The image argument is a canvas element with a width or height of 0.");
    source.width = size.width;
    source.height = size.height;
    source.originClean = canvas.originClean;
    if (canvas.shown && canvas.bitmap)
        source.canvas = &canvas;
    return source;
}

std::shared_ptr<const CoreGraphics::Image> CanvasElements::sourcePixels(const std::string& url)
{
    if (auto it = m_sourcePixels.find(url); it != m_sourcePixels.end())
        return it->second;
    // At its own size, whatever size the page shows it at (made now if the page has let them go).
    auto pixels = m_bindings.host().fullSizePixels(url);
    if (!pixels)
        return nullptr;
    if (m_sourcePixels.size() >= MaximumSourcePictures) {
        m_sourcePixels.clear();
        m_sourceBytes = 0;
    }
    m_sourcePixels.emplace(url, pixels);
    m_sourceBytes += size_t(pixels->width()) * size_t(pixels->height()) * 4;
    m_bytes = m_canvasBytes + m_paintBytes + m_sourceBytes;
    return pixels;
}

uint8_t* CanvasElements::pushImageData(duk_context* c, int width, int height)
{
    if (int64_t(width) * int64_t(height) > CanvasPixelLimit)
        throw DomError("RangeError", "Out of memory at ImageData creation");
    size_t bytes = size_t(width) * size_t(height) * 4;
    pushImageDataSized(c, width, height);
    auto* data = static_cast<uint8_t*>(duk_push_fixed_buffer(c, bytes)); // zeroed
    duk_push_buffer_object(c, -1, 0, bytes, DUK_BUFOBJ_UINT8CLAMPEDARRAY);
    duk_remove(c, -2);
    duk_put_prop_string(c, -2, "data");
    return data;
}

void CanvasElements::pushImageDataSized(duk_context* c, int width, int height)
{
    duk_push_object(c);
    duk_push_heapptr(c, m_imageDataProto);
    duk_set_prototype(c, -2);
    duk_push_int(c, width);
    duk_put_prop_string(c, -2, "width");
    duk_push_int(c, height);
    duk_put_prop_string(c, -2, "height");
}

// new ImageData(width, height), or new ImageData(data, width[, height]): its own object around
// the same bytes.
duk_ret_t CanvasElements::constructImageData(duk_context* c)
{
    if (!duk_is_constructor_call(c))
        throw DomError("TypeError", "Failed to construct 'ImageData': Please use the 'new' operator");
    if (!duk_is_buffer_data(c, 0)) {
        pushImageData(c, imageDataSide(c, 0, "source width"), imageDataSide(c, 1, "source height"));
        return 1;
    }
    duk_size_t size = 0;
    duk_get_buffer_data(c, 0, &size);
    int width = imageDataSide(c, 1, "source width");
    size_t row = size_t(width) * 4;
    if (size == 0 || size % 4 != 0 || size % row != 0)
        throw DomError("IndexSizeError", "The input data length is not a multiple of (4 * width).");
    int height = int(size / row);
    if (!duk_is_undefined(c, 2) && imageDataSide(c, 2, "source height") != height)
        throw DomError("IndexSizeError", "The input data length is not equal to (4 * width * height).");
    pushImageDataSized(c, width, height);
    duk_dup(c, 0);
    duk_put_prop_string(c, -2, "data");
    return 1;
}

void CanvasElements::installImageData()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_global_object(c);
    m_bindings.method(
        -1, "ImageData", [this](duk_context* c) { return constructImageData(c); }, 3);
    duk_get_prop_string(c, -1, "ImageData");
    duk_push_heapptr(c, m_imageDataProto);
    duk_put_prop_string(c, -2, "prototype");
    duk_pop_2(c);
}

} // namespace WebKit
