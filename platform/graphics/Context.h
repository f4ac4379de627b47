// A drawing context (CGContext) on a Cairo image surface: the Core Graphics calls that the
// views' drawRect: bodies, the image helpers and the paint pass make — graphics state with
// save and restore, the current transformation (CTM), paths, fills, strokes, clips (paths,
// rectangles, image masks), gradients, blend modes, shadows, images and text — and the result
// as an image or PNG bytes.
//
// A context is made for a size in points and a scale (pixels = points x scale). Its user space
// starts as the view tree's: origin at the top left, y growing downwards, in points. A bitmap
// context (CGBitmapContextCreate) starts as the platform's own: origin at the bottom left, y
// growing upwards, in pixels.
//
// Images and image masks are placed as the platform places them: the image's first row lies on
// the rectangle's maximum-y edge, so in the y-down space they come out upside down unless the
// caller flips the CTM first, as the platform's callers do (UIKit::Image's drawing does). Every
// blend mode composites only within the shape drawn, and a clip to an image mask applies its
// coverage to everything drawn until the state that set it is restored.
//
// A context belongs to the thread that draws in it.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

#include <memory>
#include <optional>
#include <vector>

namespace CoreGraphics {

class TextLayout;
// What a backing store drew, kept so that a later picture can show it again without drawing it
// (as the platform keeps a layer's contents until its view is marked for display). It holds
// only where it was drawn: the same transformation to pixels, the same clip, and the same
// colours and line width at the begin.
class KeptDrawing;

// The values of CGBlendMode. Plus-darker has no Cairo operator and draws as multiply.
enum class BlendMode : int {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusDarker,
    PlusLighter,
};

enum class LineCap : int { Butt = 0, Round, Square };
enum class LineJoin : int { Miter = 0, Round, Bevel };
enum class PathDrawingMode : int { Fill = 0, EOFill, Stroke, FillStroke, EOFillStroke };

class Context {
    class Impl;
    class Key {
        friend class Context;
        Key() = default;
    };

public:
    // An image context of `size` points at `scale`; transparent (or, when `opaque`, black with
    // no alpha). Nothing when the size has no pixels or is beyond the image limits.
    static std::shared_ptr<Context> create(Size size, Float scale = 1, bool opaque = false);
    // A bitmap context of whole pixels with the platform's own y-up space.
    static std::shared_ptr<Context> createBitmap(int pixelWidth, int pixelHeight);

    Context(Key, std::unique_ptr<Impl> impl);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Size size() const;
    Float scale() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // Graphics state: colours, alpha, blend mode, line settings, shadow, CTM and clip.
    void saveGState();
    // Unbalanced restores are ignored.
    void restoreGState();

    void translateCTM(Float tx, Float ty);
    void scaleCTM(Float sx, Float sy);
    void rotateCTM(Float radians);
    void concatCTM(const AffineTransform& transform);
    // User space to the context's starting space.
    AffineTransform ctm() const;

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    Color fillColor() const;
    Color strokeColor() const;
    // Multiplies everything drawn, 0–1.
    void setAlpha(Float alpha);
    Float alpha() const;
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    void setLineWidth(Float width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(Float limit);
    // No lengths: solid lines.
    void setLineDash(Float phase, const std::vector<Float>& lengths);
    // The shadow of everything drawn from now on: its offset in points in the starting space
    // (not moved by the CTM), its blur and colour. The platform's default colour is black at a
    // third; no colour or a clear one turns the shadow off. The blur is a Gaussian of standard
    // deviation blur / 2, approximated by three box blurs of the drawn alpha.
    void setShadow(Size offset, Float blur);
    void setShadowWithColor(Size offset, Float blur, std::optional<Color> color);

    // The current path, in user space at the time each piece is added; it is not part of
    // the graphics state, and filling, stroking or clipping ends it.
    void beginPath();
    void moveToPoint(Float x, Float y);
    void addLineToPoint(Float x, Float y);
    void addCurveToPoint(Float cp1x, Float cp1y, Float cp2x, Float cp2y, Float x, Float y);
    void addQuadCurveToPoint(Float cpx, Float cpy, Float x, Float y);
    void addArc(Float x, Float y, Float radius, Float startAngle, Float endAngle, bool clockwise);
    void addArcToPoint(Float x1, Float y1, Float x2, Float y2, Float radius);
    void addRect(const Rect& rect);
    void addEllipseInRect(const Rect& rect);
    void addPath(const Path& path);
    void closePath();
    bool isPathEmpty() const;
    // In user space; the zero point without a path.
    Point pathCurrentPoint() const;

    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(PathDrawingMode mode);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void strokeRectWithWidth(const Rect& rect, Float width);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);
    // Pairs of points: a line from each even point to the next.
    void strokeLineSegments(const std::vector<Point>& points);
    // Makes the rectangle transparent, whatever the blend mode, alpha and shadow.
    void clearRect(const Rect& rect);

    // Each clip narrows the one before until the graphics state is restored.
    void clip();
    void eoClip();
    void clipToRect(const Rect& rect);
    // The mask's coverage (Image::maskCoverage) mapped into `rect`; nothing outside it.
    void clipToMask(const Rect& rect, const Image& mask);
    // The clip's bounds in user space.
    Rect clipBoundingBox() const;

    // Between the lines through `start` and `end` square to the axis, and beyond them as the
    // options say.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options);
    // From the start circle to the end circle, and inside the start circle or outside the end
    // circle as the options say.
    void drawRadialGradient(const Gradient& gradient, Point startCenter, Float startRadius, Point endCenter,
                            Float endRadius, unsigned options);
    void drawImage(const Rect& rect, const Image& image);
    // The image repeated over the whole clip, one copy placed in `rect` as drawImage places it
    // (CGContextDrawTiledImage).
    void drawTiledImage(const Rect& rect, const Image& image);
    // The layout's lines in the fill colour, the top left of its box at `origin`.
    void drawText(const TextLayout& layout, Point origin);

    // The shadow alone of filling `path`, or of drawing the text as drawText does: moved by
    // `offset` and blurred by a Gaussian of standard deviation blur / 2, both in user space (so
    // they turn and scale with the CTM, as a web page's box and text shadows do), in `color` times
    // the state's alpha, with the state's blend mode and clip. The shape itself is not drawn, and
    // the state's own shadow plays no part.
    void fillShadowOfPath(const Path& path, bool evenOdd, Size offset, Float blur, const Color& color);
    void drawShadowOfText(const TextLayout& layout, Point origin, Size offset, Float blur,
                          const Color& color);

    // Drawing between these goes onto a transparent layer of its own, which the end composites
    // as one picture with the alpha, blend mode, shadow and clip of the state at the begin (how
    // a view's alpha applies to everything it and its subviews draw). The layer starts with
    // alpha 1, the normal blend mode and no shadow; an end without a begin is ignored.
    void beginTransparencyLayer();
    void endTransparencyLayer();
    // A transparency layer made at the first drawing, as a view's backing store on the
    // platform: clearing and every blend mode between these act only on what was drawn since
    // the begin, never on what lies beneath, and drawing nothing costs nothing. One at a time:
    // a begin while one is open is ignored with its end, and so is an end without a begin; a
    // transparency layer begun before the store cannot end inside it.
    void beginBackingStore();
    void endBackingStore();
    // A backing store begun and ended as the two above, which keeps what was drawn in it.
    // Nothing is kept when the store cannot be shown again as it was: a begin that was ignored,
    // or a clip that is not a set of rectangles.
    void beginBackingStoreKeeping();
    std::shared_ptr<const KeptDrawing> endBackingStoreKeeping();
    // Where `kept` holds and no backing store is open: shows it as its end showed it, exactly
    // as drawing the same again in a backing store would, and answers true. Otherwise draws
    // nothing and answers false.
    bool drawKept(const KeptDrawing& kept);

    // What has been drawn, as a new image (later drawing does not change it).
    Image bitmapImage() const;
    std::optional<Foundation::Data> pngData() const;

private:
    void beginBackingStore(bool keeping);
    // Keeps what was drawn in `keep` when given.
    void endBackingStore(KeptDrawing* keep);

    std::unique_ptr<Impl> m_impl;
};

} // namespace CoreGraphics
