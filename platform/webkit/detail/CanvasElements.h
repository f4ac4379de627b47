// Canvas elements in the page's script bindings: HTMLCanvasElement (width and height, which
// reset the bitmap and its context whenever set; getContext('2d'), the same context each time
// and null for any other kind; toDataURL as PNG or JPEG), CanvasRenderingContext2D on a
// Canvas2D bitmap (CanvasContext2D.cpp), its gradients and patterns, and ImageData.
//
// The page paints each canvas's bitmap in its box (pictureOf), scaled to the box as a picture
// is; a drawing asks the page for a new picture, not a new layout.
//
// Security as browsers have it: a picture of another origin than the page's (CORS approval is
// not read here, so any) drawn into a canvas, or a pattern of one set as a paint, or a tainted
// canvas drawn into another, taints the canvas for good (until its size is set); reading its
// pixels back (getImageData, toDataURL) is then a SecurityError.
//
// Bounds: a bitmap of more pixels than CanvasPixelLimit gets no context (getContext answers null;
// logged once a page); each bitmap's pixels, paths and saved states, and what the gradients and
// patterns script holds keep, count against the page's memory budget with its heap (and so its
// frame tree's): a bitmap that the budget cannot take is counted as asked for, which stops the
// page's script as any allocation past the budget does (with its one line), and is not made. Drawing calls
// run inside the page's script entries and so count as its script time; each one's own cost is bounded by
// Canvas2D's bounds, whose refusals the page logs once each.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "platform/graphics/Canvas2D.h"
#include "platform/webkit/ScriptHeap.h"
#include "platform/webkit/detail/CanvasSize.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace CoreGraphics {
class Image;
}

namespace WebKit {

class Element;
class Node;
class FrameCalls;
class ScriptBindings;

class CanvasElements final : public BindingFamily {
public:
    CanvasElements(ScriptBindings& bindings, FrameCalls& frame);
    ~CanvasElements();
    void install() override;

    // What the canvases keep (counted with the page's heap).
    const size_t* memoryBytes() const { return &m_bytes; }
    // What a canvas element shows now: null when it has no bitmap (never given a context, or
    // too large). The page asked for display since the last call is painted.
    std::shared_ptr<const CoreGraphics::Image> pictureOf(const Element& canvas);
    // A script object of a canvas went away: what a canvas gone with it kept is let go.
    void wrapperReleased(const Node* node) override;

    // Hidden properties: a canvas's script object keeps its context; a context keeps its canvas's
    // script object, its styles' objects and those of its saved states; a gradient's or pattern's
    // object keeps its id.
    static constexpr const char* ContextKey = HiddenKeys::CanvasContext;
    static constexpr const char* OwnerKey = HiddenKeys::CanvasOwner;
    static constexpr const char* FillKey = HiddenKeys::CanvasFill;
    static constexpr const char* StrokeKey = HiddenKeys::CanvasStroke;
    static constexpr const char* SavedStylesKey = HiddenKeys::CanvasSavedStyles;
    static constexpr const char* PaintKey = HiddenKeys::CanvasPaint;

private:
    // A canvas element's bitmap and what script set on its context beyond it.
    struct Canvas {
        std::weak_ptr<Node> node;
        CanvasSize size;
        // Made at the first getContext('2d'); a stand-in of one pixel when the bitmap could not
        // be had (`shown` false), so the context still keeps its state.
        std::unique_ptr<CoreGraphics::Canvas2D> bitmap;
        bool shown = false;
        bool originClean = true;
        std::string font = "10px sans-serif";
        std::vector<std::string> savedFonts;
        size_t askedBytes = 0; // of a bitmap the page's budget could not take
        size_t countedBytes = 0;
        bool changed = false; // drawn since its picture was taken
        std::shared_ptr<const CoreGraphics::Image> picture;
    };
    // A gradient or pattern script holds, by the id its script object keeps.
    struct Paint {
        CoreGraphics::CanvasPaint paint;
        bool originClean = true;
        size_t bytes = 0;
    };
    // A picture drawImage or createPattern reads: an image's decoded pixels or a canvas's bitmap.
    struct Source {
        std::shared_ptr<const CoreGraphics::Image> image;
        Canvas* canvas = nullptr;
        int width = 0;
        int height = 0;
        bool originClean = true;
    };

    void installElement();
    void installContext();
    void installContextState();
    // The context's words, shadow colour, font and smoothing (on the prototype on top of the stack).
    void installContextWords();
    void installPaths();
    void installDrawing();
    void installPixels();
    void installImageData();
    void installPaints();

    // The canvas element `this` is; a TypeError for anything else.
    Element& thisCanvas(duk_context* c);
    Canvas& canvasOf(Element& element);
    // The canvas whose context `this` is; a TypeError for anything else.
    Canvas& thisContext(duk_context* c);
    // A new bitmap for the canvas at its size (and the context's state back to its start).
    void reset(Canvas& canvas);
    void pushContext(duk_context* c, duk_idx_t canvasWrapper, Canvas& canvas);
    // The canvas drew: its picture is to be painted again, its memory counted again.
    void drew(Canvas& canvas);
    void recount(Canvas& canvas);
    void countPaints();
    void prune();
    // What the object at `index` draws from: an img, a canvas or a video's poster; a TypeError
    // for anything else. Nothing to draw leaves both image and canvas null.
    Source sourceAt(duk_context* c, duk_idx_t index);
    bool isSameOrigin(const std::string& url);
    // The pixels of the picture at `url` at its own size (sourcePixels keeps them), or null.
    std::shared_ptr<const CoreGraphics::Image> sourcePixels(const std::string& url);
    // A gradient or pattern object made for script, and the one at `index`.
    void pushPaint(duk_context* c, Paint paint, void* prototype);
    Paint* paintAt(duk_context* c, duk_idx_t index);
    // Sets a fill or stroke style from script's value at index 0.
    void setStyle(duk_context* c, bool stroke);
    void pushStyle(duk_context* c, bool stroke);
    // A new ImageData of `width` x `height` (transparent), or a RangeError past the bound.
    uint8_t* pushImageData(duk_context* c, int width, int height);
    // Pushes an ImageData of the size without its data.
    void pushImageDataSized(duk_context* c, int width, int height);
    duk_ret_t constructImageData(duk_context* c);
    void logOnce(bool& logged, const std::string& line);
    void refused(CoreGraphics::Canvas2D::Refusal why);

    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
    std::unordered_map<const Node*, Canvas> m_canvases;
    size_t m_pruneAt = 64;
    std::unordered_map<uint32_t, Paint> m_paints;
    uint32_t m_nextPaint = 1;
    size_t m_canvasBytes = 0;
    size_t m_paintBytes = 0;
    // The pictures drawn, at their own size: a drawing drawn again each frame would otherwise have
    // its pictures decoded again after each paint that does not show them (the page lets such
    // pixels go). At most MaximumSourcePictures (then all are let go), counted with the canvases.
    static constexpr size_t MaximumSourcePictures = 32;
    std::unordered_map<std::string, std::shared_ptr<const CoreGraphics::Image>> m_sourcePixels;
    size_t m_sourceBytes = 0;
    size_t m_bytes = 0;
    void* m_contextProto = nullptr;
    void* m_gradientProto = nullptr;
    void* m_patternProto = nullptr;
    void* m_imageDataProto = nullptr;
    void* m_paintFinalizer = nullptr;
    bool m_displayAsked = false;
    bool m_loggedTooLarge = false;
    bool m_loggedPath = false;
    bool m_loggedWork = false;
    bool m_loggedSaves = false;

    // The methods script calls, and their tables.
    duk_ret_t save(duk_context* c);
    duk_ret_t restore(duk_context* c);
    duk_ret_t scale(duk_context* c);
    duk_ret_t rotate(duk_context* c);
    duk_ret_t translate(duk_context* c);
    duk_ret_t transform(duk_context* c);
    duk_ret_t setTransform(duk_context* c);
    duk_ret_t resetTransform(duk_context* c);
    duk_ret_t setLineDash(duk_context* c);
    duk_ret_t getLineDash(duk_context* c);
    duk_ret_t getImageData(duk_context* c);
    duk_ret_t putImageData(duk_context* c);
    duk_ret_t createImageData(duk_context* c);
    duk_ret_t createLinearGradient(duk_context* c);
    duk_ret_t createRadialGradient(duk_context* c);
    duk_ret_t createPattern(duk_context* c);
    static const ScriptBindings::MemberMethodOf<CanvasElements> StateMethods[10];
    static const ScriptBindings::MemberMethodOf<CanvasElements> PixelMethods[6];
    duk_ret_t setShadowColor(duk_context* c);
    duk_ret_t setFont(duk_context* c);

    // The methods script calls, and their tables.
    duk_ret_t getContext(duk_context* c);
    duk_ret_t toDataURL(duk_context* c);
    static const ScriptBindings::MemberMethodOf<CanvasElements> CanvasMethods[2];

    // The methods script calls, and their tables.
    duk_ret_t isPointInPath(duk_context* c);
    duk_ret_t isPointInStroke(duk_context* c);
    duk_ret_t clip(duk_context* c);
    duk_ret_t measureText(duk_context* c);
    duk_ret_t drawImage(duk_context* c);
    static const ScriptBindings::MemberMethodOf<CanvasElements> PathTestMethods[3];
    static const ScriptBindings::MemberMethodOf<CanvasElements> MeasureAndImageMethods[2];
};

} // namespace WebKit
