// A bitmap drawn the way a web page's 2D canvas draws (a canvas element's context): a state
// with save and restore (transformation, fill and stroke paints, line settings, alpha,
// compositing, shadow, clip, font and text placement), one current path in the canvas's pixels
// (each point placed by the transformation when it is added), fills, strokes and clips of it,
// rectangles, pictures and other canvases drawn in, text through Pango in the pinned fonts, and
// the pixels read and written as pages see them (RGBA, not premultiplied). Invalid arguments
// (not finite, out of range) are ignored as the canvas ignores them; the caller raises the
// exceptions a page sees (negative radii, bad offsets).
//
//     auto canvas = Canvas2D::create(300, 150);
//     canvas->setFillPaint(Color{1, 0, 0, 1});
//     canvas->fillRect({10, 10, 50, 50});
//     Image picture = canvas->image();
//
// Drawing composites as the canvas does: source-over straight onto the bitmap; every other
// operation draws the shape (with its shadow) onto a transparent layer first, which is then
// composited over the whole clip, so the operations that the canvas defines beyond the shape
// (source-in, source-out, destination-in, destination-atop, copy) clear what lies outside it.
// The shadow's blur is approximated as the platform's context approximates it: three box blurs
// each way over the shape's alpha (a Gaussian of standard deviation blur / 2), drawn offset
// beneath it; a shape whose shadow would come in from outside the bitmap casts none.
//
// A canvas is written by strangers, so every call has a bound on what it costs: a path holds at
// most MaximumPathPoints points (what comes past it is dropped), a fill, stroke or clip whose
// rasterising is estimated above MaximumWork (counted in scan lines crossed and segments, with
// the clips in force) draws nothing, a save past MaximumSavedStates is not kept, a text is cut at
// MaximumTextBytes, and fonts are no larger than LargestFontSize. Each refusal is told to the
// owner's handler. A canvas belongs to the thread that draws in it.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace CoreGraphics {

// A gradient of a canvas, along a line or between two circles, in the user space of the fill
// or stroke that uses it. Stops of the same offset keep the order they were added in.
class CanvasGradient {
public:
    // A gradient takes this many stops at most; further ones are dropped.
    static constexpr size_t MaximumStops = 256;
    struct Stop {
        Float offset;
        Color color;
    };

    static std::shared_ptr<CanvasGradient> linear(Point start, Point end);
    static std::shared_ptr<CanvasGradient> radial(Point startCenter, Float startRadius, Point endCenter,
                                                  Float endRadius);

    bool isRadial() const { return m_radial; }
    Point start() const { return m_start; }
    Point end() const { return m_end; }
    Float startRadius() const { return m_startRadius; }
    Float endRadius() const { return m_endRadius; }
    // `offset` within 0–1 (the caller refuses others).
    void addColorStop(Float offset, Color color);
    const std::vector<Stop>& stops() const { return m_stops; }
    size_t memoryBytes() const { return sizeof(*this) + m_stops.capacity() * sizeof(Stop); }

private:
    bool m_radial = false;
    Point m_start, m_end;
    Float m_startRadius = 0, m_endRadius = 0;
    std::vector<Stop> m_stops;
};

// A picture repeated (or not) from the user space's origin, as the fill or stroke that uses it.
struct CanvasPattern {
    enum class Repetition { Repeat, RepeatX, RepeatY, NoRepeat };
    Image image;
    Repetition repetition = Repetition::Repeat;
};

using CanvasPaint =
    std::variant<Color, std::shared_ptr<CanvasGradient>, std::shared_ptr<const CanvasPattern>>;

enum class CanvasComposite {
    SourceOver,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    Lighter,
    Copy,
    Xor,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
};
enum class CanvasLineCap { Butt, Round, Square };
enum class CanvasLineJoin { Miter, Round, Bevel };
enum class CanvasFillRule { NonZero, EvenOdd };
enum class CanvasTextAlign { Start, End, Left, Right, Center };
enum class CanvasTextBaseline { Alphabetic, Top, Hanging, Middle, Ideographic, Bottom };

// What measureText answers, in the canvas's user space (CSS pixels).
struct CanvasTextMetrics {
    Float width = 0;
    Float actualBoundingBoxLeft = 0;
    Float actualBoundingBoxRight = 0;
    Float actualBoundingBoxAscent = 0;
    Float actualBoundingBoxDescent = 0;
    Float fontBoundingBoxAscent = 0;
    Float fontBoundingBoxDescent = 0;
};

class Canvas2D {
    class Impl;

public:
    // Cairo's bound on an image's side.
    static constexpr int MaximumSide = 32767;
    // A path of more points than this takes no more (about 3 MB of points): drawings exported
    // from animation tools have some thousands in their largest shape.
    static constexpr size_t MaximumPathPoints = 200000;
    // The most rasterising work one drawing call may take, in the units of the estimate (a
    // segment, or two scan lines a segment crosses; the clips in force count too): about a
    // quarter of a second for the worst paths (long segments crossing each other), while an
    // exported drawing's largest shape filled over a large canvas takes a few percent of it.
    static constexpr double MaximumWork = 600000;
    // States a save keeps at most; saves past it keep nothing (their restores restore nothing).
    // Display lists nest some tens deep.
    static constexpr int MaximumSavedStates = 1024;
    // A text is drawn and measured up to this many bytes; text written on canvases is a line.
    static constexpr size_t MaximumTextBytes = 16384;
    // Font sizes in pixels are at most this (a banner's largest letters are some hundreds).
    static constexpr Float LargestFontSize = 2048;

    enum class Refusal { PathTooLong, TooMuchWork, TooManySavedStates };

    // A transparent bitmap of `width` x `height` pixels; nothing when a side is not positive or
    // past MaximumSide, or the pixels cannot be had.
    static std::unique_ptr<Canvas2D> create(int width, int height);
    Canvas2D(std::unique_ptr<Impl> impl);
    ~Canvas2D();
    Canvas2D(const Canvas2D&) = delete;
    Canvas2D& operator=(const Canvas2D&) = delete;

    int width() const;
    int height() const;
    // What the canvas holds: its pixels, its path and its saved states.
    size_t memoryBytes() const;
    // Told each time a call draws or keeps less than it was asked to.
    void setRefusalHandler(std::function<void(Refusal)> handler);

    // State.
    void save();
    void restore();
    void scale(Float x, Float y);
    void rotate(Float radians);
    void translate(Float x, Float y);
    void transform(const AffineTransform& transform);
    void setTransform(const AffineTransform& transform);
    AffineTransform currentTransform() const;
    void setFillPaint(CanvasPaint paint);
    void setStrokePaint(CanvasPaint paint);
    const CanvasPaint& fillPaint() const;
    const CanvasPaint& strokePaint() const;
    void setLineWidth(Float width);
    Float lineWidth() const;
    void setLineCap(CanvasLineCap cap);
    CanvasLineCap lineCap() const;
    void setLineJoin(CanvasLineJoin join);
    CanvasLineJoin lineJoin() const;
    void setMiterLimit(Float limit);
    Float miterLimit() const;
    // Lengths that are all finite and not negative; an odd count is taken twice over.
    void setLineDash(const std::vector<Float>& lengths);
    const std::vector<Float>& lineDash() const;
    void setLineDashOffset(Float offset);
    Float lineDashOffset() const;
    void setGlobalAlpha(Float alpha);
    Float globalAlpha() const;
    void setCompositeOperation(CanvasComposite operation);
    CanvasComposite compositeOperation() const;
    void setShadowColor(Color color);
    Color shadowColor() const;
    void setShadowBlur(Float blur);
    Float shadowBlur() const;
    void setShadowOffset(Size offset);
    Size shadowOffset() const;
    // The font at `pixels` (clamped to LargestFontSize).
    void setFont(const Font& font);
    const Font& font() const;
    void setTextAlign(CanvasTextAlign align);
    CanvasTextAlign textAlign() const;
    void setTextBaseline(CanvasTextBaseline baseline);
    CanvasTextBaseline textBaseline() const;
    void setImageSmoothing(bool smooth);
    bool imageSmoothing() const;

    // The current path.
    void beginPath();
    void closePath();
    void moveTo(Float x, Float y);
    void lineTo(Float x, Float y);
    void quadraticCurveTo(Float cpx, Float cpy, Float x, Float y);
    void bezierCurveTo(Float cp1x, Float cp1y, Float cp2x, Float cp2y, Float x, Float y);
    // `radius` not negative; angles in radians, clockwise unless `anticlockwise`.
    void arc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool anticlockwise);
    void arcTo(Float x1, Float y1, Float x2, Float y2, Float radius);
    void ellipse(Float x, Float y, Float radiusX, Float radiusY, Float rotation, Float startAngle,
                 Float endAngle, bool anticlockwise);
    void rect(const Rect& rect);
    void fill(CanvasFillRule rule = CanvasFillRule::NonZero);
    void stroke();
    void clip(CanvasFillRule rule = CanvasFillRule::NonZero);
    // The point in the canvas's pixels (not moved by the transformation).
    bool isPointInPath(Point point, CanvasFillRule rule = CanvasFillRule::NonZero) const;
    bool isPointInStroke(Point point) const;

    // Rectangles, leaving the path as it is.
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rectangle transparent, whatever the alpha, compositing and shadow (within the clip).
    void clearRect(const Rect& rect);

    // `source` (image pixels) of the picture, drawn into `destination` (user space); a source
    // reaching past the picture is cut to it and the destination with it.
    void drawImage(const Image& image, const Rect& source, const Rect& destination);
    void drawCanvas(const Canvas2D& canvas, const Rect& source, const Rect& destination);

    // Text at (x, y) placed by the text alignment and baseline, squeezed to `maxWidth` when wider.
    void fillText(std::string_view text, Float x, Float y, std::optional<Float> maxWidth = std::nullopt);
    void strokeText(std::string_view text, Float x, Float y, std::optional<Float> maxWidth = std::nullopt);
    CanvasTextMetrics measureText(std::string_view text) const;

    // The pixels of the rectangle (which may reach past the bitmap: transparent there) as RGBA bytes,
    // not premultiplied, row after row, into `rgba` (width x height x 4 bytes).
    void readPixels(int x, int y, int width, int height, uint8_t* rgba) const;
    // Writes RGBA bytes (not premultiplied; `width` x `height` of them) with their top left at
    // (x, y), only the part within `dirty` (of the data's pixels) and within the bitmap: no
    // transformation, alpha, compositing or clip.
    void writePixels(const uint8_t* rgba, int width, int height, int x, int y, const Rect& dirty);

    // What the bitmap shows now (later drawing does not change it).
    Image image() const;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace CoreGraphics
