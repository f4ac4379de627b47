#include "platform/graphics/SvgDocument.h"

#include "platform/foundation/ProcessorWait.h"
#include "platform/graphics/EncodedImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace CoreGraphics {

namespace {

// Documents that ran past their time and still run on their thread.
std::atomic<int> s_runaways{0};

template <class T> struct Bounded {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    std::optional<T> result;
    pid_t thread = 0;                                   // the work's thread, once it runs
    std::chrono::steady_clock::time_point runningBegan; // on that thread's running clock
};

// `work` on a thread of its own, waited for until it has run SvgDocument::TimeLimit, or
// SvgDocument::WaitLimit has passed; nothing when it ran past either (it then finishes unseen) or could not
// start, with `refusal` saying why. Its running time (the time passed less its wait for a processor), not the
// time passed, is what a document costs: on a busy machine an honest one waits for a processor, and is not
// refused for that.
template <class T> std::optional<T> runBounded(std::function<T()> work, std::string& refusal)
{
    if (s_runaways.load() >= SvgDocument::MaximumRunaways) {
        refusal = "SVG documents that took too long are still being drawn";
        return std::nullopt;
    }
    auto state = std::make_shared<Bounded<T>>();
    try {
        std::thread thread([state, work = std::move(work)] {
            {
                std::lock_guard lock(state->mutex);
                state->thread = Foundation::currentThreadId();
                state->runningBegan = Foundation::runningNow();
            }
            T result = work();
            std::lock_guard lock(state->mutex);
            state->result = std::move(result);
            state->done = true;
            if (state->abandoned)
                --s_runaways;
            state->finished.notify_one();
        });
        thread.detach();
    } catch (const std::system_error&) {
        refusal = "no thread could be started to draw it";
        return std::nullopt;
    }
    const auto began = std::chrono::steady_clock::now();
    std::unique_lock lock(state->mutex);
    // The thread is there until it is done (it says so before it ends), so its clock reads.
    while (!state->finished.wait_for(lock, std::chrono::milliseconds(5), [&] { return state->done; })) {
        const auto waited = std::chrono::steady_clock::now() - began;
        const auto spent =
            state->thread ? Foundation::runningNowOf(state->thread) - state->runningBegan : waited;
        const bool tooLong = spent > SvgDocument::TimeLimit;
        const bool waitedEnough = waited >= SvgDocument::WaitLimit;
        if (!tooLong && !waitedEnough)
            continue;
        state->abandoned = true;
        ++s_runaways;
        char text[96];
        if (tooLong)
            std::snprintf(text, sizeof text, "reading or drawing it takes longer than %lld ms",
                          static_cast<long long>(SvgDocument::TimeLimit.count()));
        else
            std::snprintf(text, sizeof text, "reading or drawing it did not end within %lld ms",
                          static_cast<long long>(SvgDocument::WaitLimit.count()));
        refusal = text;
        return std::nullopt;
    }
    return std::move(state->result);
}

// librsvg's handle of the bytes alone: no base file or address, so every reference outside the
// text is refused, and libxml2's safety limits on (no RSVG_HANDLE_FLAG_UNLIMITED).
struct Handle {
    RsvgHandle* handle = nullptr;
    std::string error;

    explicit Handle(const std::string& bytes)
    {
        GInputStream* stream =
            g_memory_input_stream_new_from_data(bytes.data(), gssize(bytes.size()), nullptr);
        GError* failure = nullptr;
        handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &failure);
        g_object_unref(stream);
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

struct Declared {
    bool read = false;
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

SvgDocument::Read SvgDocument::fromBytes(std::string bytes)
{
    Read read;
    if (bytes.size() > MaximumBytes) {
        read.refusal = "it is larger than " + std::to_string(MaximumBytes >> 20) + " MB";
        return read;
    }
    auto text = std::make_shared<const std::string>(std::move(bytes));
    auto declared = runBounded<Declared>(
        [text] {
            Declared found;
            Handle svg(*text);
            if (!svg.handle) {
                found.error = svg.error;
                return found;
            }
            found.read = true;
            gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
            RsvgLength width{}, height{};
            RsvgRectangle viewBox{};
            rsvg_handle_get_intrinsic_dimensions(svg.handle, &hasWidth, &width, &hasHeight, &height,
                                                 &hasViewBox, &viewBox);
            if (hasWidth)
                found.width = pixelsOf(width);
            if (hasHeight)
                found.height = pixelsOf(height);
            if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
                found.ratio = viewBox.width / viewBox.height;
            return found;
        },
        read.refusal);
    if (!declared)
        return read;
    if (!declared->read) {
        read.refusal = "it does not read as SVG (" + oneLine(declared->error) + ")";
        return read;
    }
    SvgDocument document(std::move(text));
    // Both sides declared give the ratio; one side takes the other through the viewBox's ratio,
    // or else the default (with no ratio); a viewBox alone gives a ratio and no size.
    auto width = declared->width, height = declared->height;
    std::optional<double> ratio = declared->ratio;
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

SvgDocument::PixelSize SvgDocument::drawnSize(int width, int height)
{
    return Image::fittedWithinLimit(width, height);
}

SvgDocument::Drawn SvgDocument::drawn(int width, int height, double scale) const
{
    Drawn drawn;
    const PixelSize size = drawnSize(width, height);
    if (!(scale > 0))
        scale = 1;
    // The box in CSS pixels, and how many of the pixels made go to one of them.
    const double boxWidth = std::max(1, width) / scale, boxHeight = std::max(1, height) / scale;
    struct Made {
        std::vector<uint32_t> pixels;
        std::string error;
    };
    auto made = runBounded<Made>(
        [text = m_bytes, size, boxWidth, boxHeight] {
            Made result;
            Handle svg(*text);
            if (!svg.handle) {
                result.error = svg.error;
                return result;
            }
            std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height), 0);
            cairo_surface_t* surface = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, size.width, size.height,
                size.width * 4);
            cairo_t* cairo = cairo_create(surface);
            cairo_scale(cairo, size.width / boxWidth, size.height / boxHeight);
            RsvgRectangle viewport{0, 0, boxWidth, boxHeight};
            GError* failure = nullptr;
            const bool rendered = rsvg_handle_render_document(svg.handle, cairo, &viewport, &failure);
            cairo_destroy(cairo);
            cairo_surface_flush(surface);
            cairo_surface_destroy(surface);
            if (failure) {
                result.error = failure->message ? failure->message : "";
                g_error_free(failure);
            }
            if (rendered)
                result.pixels = std::move(pixels);
            else if (result.error.empty())
                result.error = "librsvg could not draw it";
            return result;
        },
        drawn.refusal);
    if (!made)
        return drawn;
    if (made->pixels.empty()) {
        drawn.refusal = "it cannot be drawn (" + oneLine(made->error) + ")";
        return drawn;
    }
    drawn.image = Image::fromPixels(size.width, size.height, std::move(made->pixels), true);
    if (!drawn.image)
        drawn.refusal = "its pixels are beyond the limits of a picture";
    return drawn;
}

} // namespace CoreGraphics
