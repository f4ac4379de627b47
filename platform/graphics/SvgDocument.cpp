#include "platform/graphics/SvgDocument.h"

#include "platform/graphics/EncodedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace CoreGraphics {

namespace {

// librsvg's handle of the bytes alone: no base file or address, so every reference outside the
// text is refused, and libxml2's safety limits on (no RSVG_HANDLE_FLAG_UNLIMITED). Used by one
// thread at a time.
struct Handle {
    RsvgHandle* handle = nullptr;
    std::string error;

    explicit Handle(const std::string& bytes)
    {
        GError* failure = nullptr;
        handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), gsize(bytes.size()),
                                           &failure);
        if (failure) {
            error = failure->message ? failure->message : "";
            g_error_free(failure);
        }
        if (handle)
            rsvg_handle_set_dpi(handle, 96);
    }
    ~Handle()
    {
        if (handle)
            g_object_unref(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// An absolute length in CSS pixels; none for a percentage or a unit relative to fonts.
std::optional<double> pixelsOf(const RsvgLength& length)
{
    double perUnit = 0;
    switch (length.unit) {
    case RSVG_UNIT_PX:
        perUnit = 1;
        break;
    case RSVG_UNIT_IN:
        perUnit = 96;
        break;
    case RSVG_UNIT_CM:
        perUnit = 96 / 2.54;
        break;
    case RSVG_UNIT_MM:
        perUnit = 96 / 25.4;
        break;
    case RSVG_UNIT_PT:
        perUnit = 96.0 / 72;
        break;
    case RSVG_UNIT_PC:
        perUnit = 16;
        break;
    default:
        return std::nullopt;
    }
    double pixels = length.length * perUnit;
    if (!std::isfinite(pixels) || pixels < 0)
        return std::nullopt;
    return pixels;
}

} // namespace

struct SvgDocument::Parsed : Handle {
    using Handle::Handle;
    std::mutex drawing; // held by the drawing that uses it
};

namespace {

// What reading a text found, on the thread that read it.
struct Declared {
    std::shared_ptr<SvgDocument::Parsed> parsed; // none: it did not read
    std::string error;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> ratio;
};

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// What a drawing made, on the thread that drew.
struct SvgDocument::Made {
    std::vector<uint32_t> pixels;
    std::string error;
    std::shared_ptr<Parsed> parsed;
};

void SvgDocument::read(std::string bytes, const std::shared_ptr<SvgQueue::Line>& line,
                       std::function<void(Read)> done, std::optional<Ahead> ahead)
{
    if (bytes.size() > MaximumBytes) {
        Read refused;
        refused.refusal = "it is larger than " + std::to_string(MaximumBytes >> 20) + " MB";
        done(std::move(refused));
        return;
    }
    auto text = std::make_shared<const std::string>(std::move(bytes));
    auto found = std::make_shared<Declared>();
    std::optional<Box> box;
    if (ahead)
        box = boxOf(ahead->width, ahead->height, ahead->scale);
    // What the drawing ahead made: its pixels alone (the tree it drew from is the one read).
    auto made = box ? std::make_shared<Made>() : nullptr;
    SvgQueue::post(
        line,
        [text, found, box, made] {
            auto svg = std::make_shared<Parsed>(*text);
            if (!svg->handle) {
                found->error = svg->error;
                return;
            }
            gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
            RsvgLength width{}, height{};
            RsvgRectangle viewBox{};
            rsvg_handle_get_intrinsic_dimensions(svg->handle, &hasWidth, &width, &hasHeight, &height,
                                                 &hasViewBox, &viewBox);
            if (hasWidth)
                found->width = pixelsOf(width);
            if (hasHeight)
                found->height = pixelsOf(height);
            if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
                found->ratio = viewBox.width / viewBox.height;
            if (made) {
                drawInto(*made, text, svg, box->size, box->width, box->height);
                made->parsed.reset();
            }
            found->parsed = std::move(svg);
        },
        [text, found, box, made, done = std::move(done)](const std::string& refusal) {
            Read read;
            if (!refusal.empty())
                read.refusal = refusal;
            else if (!found->parsed)
                read.refusal = "it does not read as SVG (" + oneLine(found->error) + ")";
            else
                read = sized(text, std::move(found->parsed), found->width, found->height, found->ratio);
            if (read.document && made && !made->pixels.empty())
                read.drawn = drawnOf(*made, box->size, {}).image;
            done(std::move(read));
        });
}

SvgDocument::Read SvgDocument::sized(std::shared_ptr<const std::string> text, std::shared_ptr<Parsed> parsed,
                                     std::optional<double> width, std::optional<double> height,
                                     std::optional<double> ratio)
{
    Read read;
    SvgDocument document(std::move(text));
    document.m_parsed = std::move(parsed);
    document.m_parsedBytes = parsedBytesOf(*document.m_bytes);
    // Both sides declared give the ratio; one side takes the other through the viewBox's ratio,
    // or else the default (with no ratio); a viewBox alone gives a ratio and no size.
    if (width && height)
        ratio = *height > 0 && *width > 0 ? std::optional<double>(*width / *height) : std::nullopt;
    else if (width && ratio)
        height = *width / *ratio;
    else if (height && ratio)
        width = *height * *ratio;
    else if (width || height)
        ratio.reset();
    if (!width && !height && ratio)
        document.m_natural = {0, 0};
    else
        document.m_natural = {Float(width.value_or(DefaultWidth)), Float(height.value_or(DefaultHeight))};
    document.m_ratio = ratio;
    const double w = document.m_natural.width, h = document.m_natural.height;
    if (w > 32767 || h > 32767 || w * h > double(EncodedImage::MaximumPixels)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "it declares a size of %.0f x %.0f, beyond the %lld pixels a picture may have", w, h,
                      static_cast<long long>(EncodedImage::MaximumPixels));
        read.refusal = text;
        return read;
    }
    read.document = std::move(document);
    return read;
}

size_t SvgDocument::parsedBytesOf(std::string_view text)
{
    size_t elements = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
        elements += at + 1 < text.size() && text[at + 1] != '/' && text[at + 1] != '!' && text[at + 1] != '?';
    return elements * (2u << 10) + 3 * text.size() + (8u << 10);
}

SvgDocument::PixelSize SvgDocument::drawnSize(int width, int height)
{
    return Image::fittedWithinLimit(width, height);
}

// Draws the document into `made` from its tree, or from its text read again when it keeps none
// or another drawing uses it (a canvas's, while a paint's is under way: a handle is drawn by one
// thread at a time).
void SvgDocument::drawInto(Made& made, const std::shared_ptr<const std::string>& text,
                           std::shared_ptr<Parsed> parsed, PixelSize size, double boxWidth, double boxHeight)
{
    std::unique_lock<std::mutex> drawing;
    if (parsed) {
        drawing = std::unique_lock(parsed->drawing, std::try_to_lock);
        if (!drawing.owns_lock()) {
            drawing = {};
            parsed.reset();
        }
    }
    auto svg = parsed ? parsed : std::make_shared<Parsed>(*text);
    if (!svg->handle) {
        made.error = svg->error;
        return;
    }
    std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height), 0);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                            CAIRO_FORMAT_ARGB32, size.width, size.height, size.width * 4);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, size.width / boxWidth, size.height / boxHeight);
    RsvgRectangle viewport{0, 0, boxWidth, boxHeight};
    GError* failure = nullptr;
    const bool rendered = rsvg_handle_render_document(svg->handle, cairo, &viewport, &failure);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (failure) {
        made.error = failure->message ? failure->message : "";
        g_error_free(failure);
    }
    if (rendered)
        made.pixels = std::move(pixels);
    else if (made.error.empty())
        made.error = "librsvg could not draw it";
    made.parsed = std::move(svg);
}

SvgDocument::Drawn SvgDocument::drawnOf(Made& made, PixelSize size, const std::string& refusal)
{
    Drawn drawn;
    // Work given up may still be running: what it makes is never read.
    if (!refusal.empty()) {
        drawn.refusal = refusal;
        return drawn;
    }
    drawn.parsed = std::move(made.parsed);
    if (made.pixels.empty()) {
        drawn.refusal = "it cannot be drawn (" + oneLine(made.error) + ")";
    } else {
        drawn.image = Image::fromPixels(size.width, size.height, std::move(made.pixels), true);
        if (!drawn.image)
            drawn.refusal = "its pixels are beyond the limits of a picture";
    }
    return drawn;
}

SvgDocument::Box SvgDocument::boxOf(int width, int height, double scale)
{
    if (!(scale > 0))
        scale = 1;
    // The box in CSS pixels, and how many of the pixels made go to one of them.
    return {drawnSize(width, height), std::max(1, width) / scale, std::max(1, height) / scale};
}

void SvgDocument::draw(int width, int height, double scale, const std::shared_ptr<SvgQueue::Line>& line,
                       std::function<void(Drawn)> done) const
{
    const Box box = boxOf(width, height, scale);
    auto made = std::make_shared<Made>();
    SvgQueue::post(
        line,
        [text = m_bytes, parsed = m_parsed, made, box] {
            drawInto(*made, text, parsed, box.size, box.width, box.height);
        },
        [made, size = box.size, done = std::move(done)](const std::string& refusal) {
            done(drawnOf(*made, size, refusal));
        });
}

SvgDocument::Drawn SvgDocument::drawNow(int width, int height, double scale,
                                        const std::shared_ptr<SvgQueue::Line>& line) const
{
    const Box box = boxOf(width, height, scale);
    auto made = std::make_shared<Made>();
    const std::string refusal = SvgQueue::runNow(line, [text = m_bytes, parsed = m_parsed, made, box] {
        drawInto(*made, text, parsed, box.size, box.width, box.height);
    });
    return drawnOf(*made, box.size, refusal);
}

} // namespace CoreGraphics
