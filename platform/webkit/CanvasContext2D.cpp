// CanvasRenderingContext2D in the page's script bindings: the state (styles as CSS colours,
// gradients and patterns; line settings; alpha and compositing; shadow; font and text placement),
// the path, drawing (rectangles, paths, pictures, text) and the pixels read and written, each a
// call into the canvas's Canvas2D with the arguments read as the canvas reads them.
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/graphics/Image.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/detail/CanvasElements.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/detail/LayoutFonts.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace WebKit {

namespace {

using CoreGraphics::Canvas2D;
using CoreGraphics::Color;
using CoreGraphics::Float;
using CoreGraphics::Rect;

// The arguments a method needs: fewer is a TypeError naming the method.
void requireArguments(duk_context* c, int count, const char* method)
{
    int given = int(duk_get_top(c));
    if (given < count)
        throw DomError(
            "TypeError",
            Foundation::format(
                "Failed to execute '%s' on 'CanvasRenderingContext2D': %d argument%s required, but only %d "
                "present.",
                method, count, count == 1 ? "" : "s", given));
}

// Arguments of the kind a `double` the canvas says must be finite.
double finiteArgument(duk_context* c, duk_idx_t index, const char* method)
{
    double value = duk_to_number(c, index);
    if (!std::isfinite(value))
        throw DomError(
            "TypeError",
            Foundation::format(
                "Failed to execute '%s' on 'CanvasRenderingContext2D': The provided double value is "
                "non-finite.",
                method));
    return value;
}

// A `long` argument: NaN and the infinities are 0, others are truncated.
int longArgument(duk_context* c, duk_idx_t index)
{
    return int(duk_to_int32(c, index));
}

// A colour as the canvas gives it back: #rrggbb when opaque, else rgba() with the alpha at the
// fewest decimals that keep its byte.
std::string serializeColor(const Color& color)
{
    auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    int alpha = byte(color.alpha);
    if (alpha == 255)
        return Foundation::format("#%02x%02x%02x", byte(color.red), byte(color.green), byte(color.blue));
    std::string alphaText = "0";
    if (alpha > 0) {
        for (int decimals = 1; decimals <= 6; ++decimals) {
            double scale = std::pow(10.0, decimals);
            double rounded = std::round(alpha / 255.0 * scale) / scale;
            if (int(std::lround(rounded * 255)) == alpha || decimals == 6) {
                alphaText = Foundation::format("%.*f", decimals, rounded);
                while (alphaText.back() == '0')
                    alphaText.pop_back();
                if (alphaText.back() == '.')
                    alphaText.pop_back();
                break;
            }
        }
    }
    return Foundation::format("rgba(%d, %d, %d, %s)", byte(color.red), byte(color.green), byte(color.blue),
                              alphaText);
}

template <typename E> struct Named {
    const char* name;
    E value;
};

template <typename E, size_t N> std::optional<E> byName(const Named<E> (&table)[N], std::string_view name)
{
    for (const auto& entry : table)
        if (name == entry.name)
            return entry.value;
    return std::nullopt;
}

template <typename E, size_t N> const char* nameOf(const Named<E> (&table)[N], E value)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return table[0].name;
}

using CoreGraphics::CanvasComposite;
const Named<CanvasComposite> Composites[] = {
    {"source-over", CanvasComposite::SourceOver},
    {"source-in", CanvasComposite::SourceIn},
    {"source-out", CanvasComposite::SourceOut},
    {"source-atop", CanvasComposite::SourceAtop},
    {"destination-over", CanvasComposite::DestinationOver},
    {"destination-in", CanvasComposite::DestinationIn},
    {"destination-out", CanvasComposite::DestinationOut},
    {"destination-atop", CanvasComposite::DestinationAtop},
    {"lighter", CanvasComposite::Lighter},
    {"copy", CanvasComposite::Copy},
    {"xor", CanvasComposite::Xor},
    {"multiply", CanvasComposite::Multiply},
    {"screen", CanvasComposite::Screen},
    {"overlay", CanvasComposite::Overlay},
    {"darken", CanvasComposite::Darken},
    {"lighten", CanvasComposite::Lighten},
    {"color-dodge", CanvasComposite::ColorDodge},
    {"color-burn", CanvasComposite::ColorBurn},
    {"hard-light", CanvasComposite::HardLight},
    {"soft-light", CanvasComposite::SoftLight},
    {"difference", CanvasComposite::Difference},
    {"exclusion", CanvasComposite::Exclusion},
    {"hue", CanvasComposite::Hue},
    {"saturation", CanvasComposite::Saturation},
    {"color", CanvasComposite::Color},
    {"luminosity", CanvasComposite::Luminosity},
};
const Named<CoreGraphics::CanvasLineCap> LineCaps[] = {{"butt", CoreGraphics::CanvasLineCap::Butt},
                                                       {"round", CoreGraphics::CanvasLineCap::Round},
                                                       {"square", CoreGraphics::CanvasLineCap::Square}};
const Named<CoreGraphics::CanvasLineJoin> LineJoins[] = {{"miter", CoreGraphics::CanvasLineJoin::Miter},
                                                         {"round", CoreGraphics::CanvasLineJoin::Round},
                                                         {"bevel", CoreGraphics::CanvasLineJoin::Bevel}};
const Named<CoreGraphics::CanvasTextAlign> TextAligns[] = {{"start", CoreGraphics::CanvasTextAlign::Start},
                                                           {"end", CoreGraphics::CanvasTextAlign::End},
                                                           {"left", CoreGraphics::CanvasTextAlign::Left},
                                                           {"right", CoreGraphics::CanvasTextAlign::Right},
                                                           {"center", CoreGraphics::CanvasTextAlign::Center}};
const Named<CoreGraphics::CanvasTextBaseline> TextBaselines[] = {
    {"alphabetic", CoreGraphics::CanvasTextBaseline::Alphabetic},
    {"top", CoreGraphics::CanvasTextBaseline::Top},
    {"hanging", CoreGraphics::CanvasTextBaseline::Hanging},
    {"middle", CoreGraphics::CanvasTextBaseline::Middle},
    {"ideographic", CoreGraphics::CanvasTextBaseline::Ideographic},
    {"bottom", CoreGraphics::CanvasTextBaseline::Bottom}};

CoreGraphics::CanvasFillRule fillRuleAt(duk_context* c, duk_idx_t index)
{
    if (duk_get_top(c) > index && ScriptBindings::stringArgument(c, index) == "evenodd")
        return CoreGraphics::CanvasFillRule::EvenOdd;
    return CoreGraphics::CanvasFillRule::NonZero;
}

// A CSS font as the canvas takes it: the font shorthand's value with a size, its size in pixels
// (ems and percentages of the canvas's default 10 px), and the font's text as the canvas gives it
// back. Nothing for a value the shorthand refuses.
struct CanvasFont {
    CoreGraphics::Font font;
    std::string text;
};

std::optional<CanvasFont> parseCanvasFont(std::string_view text)
{
    using detail::CssProperty;
    using detail::CssValue;
    auto tokens = detail::tokenizeCss(detail::preprocessCss(text));
    auto longhands = detail::expandCssDeclaration("font", tokens);
    if (!longhands)
        return std::nullopt;
    for (const auto& [property, value] : *longhands)
        if (value.kind == CssValue::Kind::Inherit ||
            (value.kind == CssValue::Kind::Initial && property == CssProperty::FontSize))
            return std::nullopt;
    detail::ComputedStyle parent;
    CssValue ten;
    ten.kind = CssValue::Kind::Px;
    ten.number = 10;
    parent.apply(CssProperty::FontSize, ten, detail::ComputedStyle());
    detail::ComputedStyle style = detail::ComputedStyle::inheritingFrom(parent);
    for (const auto& [property, value] : *longhands)
        style.apply(property, value, parent);
    double size = style.fontSize();
    if (!std::isfinite(size) || size < 0)
        return std::nullopt;
    const CssValue& weight = style.value(CssProperty::FontWeight);
    bool bold = weight.number >= 600;
    const CssValue& slant = style.value(CssProperty::FontStyle);
    bool italic = slant.isKeyword("italic") || slant.isKeyword("oblique");
    const std::string& families = style.value(CssProperty::FontFamily).text;
    CanvasFont font{CoreGraphics::Font(detail::familyOf(families), bold, italic,
                                       std::min<double>(size, Canvas2D::LargestFontSize)),
                    ""};
    if (italic)
        font.text += std::string(slant.keyword) + " ";
    if (weight.number != 400)
        font.text +=
            weight.number == 700 ? std::string("bold ") : detail::formatCssNumber(weight.number) + " ";
    font.text += detail::formatCssNumber(size) + "px " + families;
    return font;
}

} // namespace

void CanvasElements::installContext()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_contextProto);
    m_bindings.accessor(-1, "canvas", [](duk_context* c) {
        duk_push_this(c);
        duk_get_prop_string(c, -1, OwnerKey);
        return duk_ret_t(1);
    });
    duk_pop(c);
    installContextState();
    installPaths();
    installDrawing();
    installPixels();
    installPaints();
}

void CanvasElements::setStyle(duk_context* c, bool stroke)
{
    Canvas& canvas = thisContext(c);
    if (Paint* paint = paintAt(c, 0)) {
        if (stroke)
            canvas.bitmap->setStrokePaint(paint->paint);
        else
            canvas.bitmap->setFillPaint(paint->paint);
        if (!paint->originClean)
            canvas.originClean = false;
        duk_push_this(c);
        duk_dup(c, 0);
        duk_put_prop_string(c, -2, stroke ? StrokeKey : FillKey);
        duk_pop(c);
        return;
    }
    if (duk_is_object(c, 0) && !duk_is_function(c, 0) && !duk_is_string(c, 0))
        return; // another object: ignored, as a value of the wrong type is
    auto color = detail::parseCssColor(ScriptBindings::stringArgument(c, 0));
    if (!color)
        return;
    if (stroke)
        canvas.bitmap->setStrokePaint(*color);
    else
        canvas.bitmap->setFillPaint(*color);
    duk_push_this(c);
    duk_push_undefined(c);
    duk_put_prop_string(c, -2, stroke ? StrokeKey : FillKey);
    duk_pop(c);
}

void CanvasElements::pushStyle(duk_context* c, bool stroke)
{
    Canvas& canvas = thisContext(c);
    const auto& paint = stroke ? canvas.bitmap->strokePaint() : canvas.bitmap->fillPaint();
    if (const auto* color = std::get_if<Color>(&paint)) {
        ScriptBindings::pushString(c, serializeColor(*color));
        return;
    }
    duk_push_this(c);
    duk_get_prop_string(c, -1, stroke ? StrokeKey : FillKey);
    duk_remove(c, -2);
}

duk_ret_t CanvasElements::save(duk_context* c)
{
    Canvas& canvas = thisContext(c);
    canvas.bitmap->save();
    canvas.savedFonts.push_back(canvas.font);
    // The styles' objects, for their getters after the restore.
    duk_push_this(c);
    duk_get_prop_string(c, -1, SavedStylesKey);
    if (duk_is_array(c, -1)) {
        duk_get_prop_string(c, -2, FillKey);
        duk_put_prop_index(c, -2, duk_uarridx_t(duk_get_length(c, -2)));
        duk_get_prop_string(c, -2, StrokeKey);
        duk_put_prop_index(c, -2, duk_uarridx_t(duk_get_length(c, -2)));
    }
    duk_pop_2(c);
    recount(canvas);
    return 0;
}

duk_ret_t CanvasElements::restore(duk_context* c)
{
    Canvas& canvas = thisContext(c);
    if (canvas.savedFonts.empty())
        return 0;
    canvas.bitmap->restore();
    canvas.font = std::move(canvas.savedFonts.back());
    canvas.savedFonts.pop_back();
    duk_push_this(c);
    duk_get_prop_string(c, -1, SavedStylesKey);
    duk_size_t length = duk_is_array(c, -1) ? duk_get_length(c, -1) : 0;
    if (length >= 2) {
        duk_get_prop_index(c, -1, duk_uarridx_t(length - 1));
        duk_put_prop_string(c, -3, StrokeKey);
        duk_get_prop_index(c, -1, duk_uarridx_t(length - 2));
        duk_put_prop_string(c, -3, FillKey);
        duk_push_uint(c, duk_uint_t(length - 2));
        duk_put_prop_string(c, -2, "length");
    }
    duk_pop_2(c);
    recount(canvas);
    return 0;
}

duk_ret_t CanvasElements::scale(duk_context* c)
{
    requireArguments(c, 2, "scale");
    thisContext(c).bitmap->scale(duk_to_number(c, 0), duk_to_number(c, 1));
    return 0;
}

duk_ret_t CanvasElements::rotate(duk_context* c)
{
    requireArguments(c, 1, "rotate");
    thisContext(c).bitmap->rotate(duk_to_number(c, 0));
    return 0;
}

duk_ret_t CanvasElements::translate(duk_context* c)
{
    requireArguments(c, 2, "translate");
    thisContext(c).bitmap->translate(duk_to_number(c, 0), duk_to_number(c, 1));
    return 0;
}

duk_ret_t CanvasElements::transform(duk_context* c)
{
    requireArguments(c, 6, "transform");
    thisContext(c).bitmap->transform({duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2),
                                      duk_to_number(c, 3), duk_to_number(c, 4), duk_to_number(c, 5)});
    return 0;
}

duk_ret_t CanvasElements::setTransform(duk_context* c)
{
    Canvas& canvas = thisContext(c);
    if (duk_get_top(c) == 0) {
        canvas.bitmap->setTransform({});
        return 0;
    }
    if (duk_get_top(c) == 1 && duk_is_object(c, 0)) {
        // A matrix object (a DOMMatrix's fields).
        double m[6];
        const char* names[6] = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < 6; ++i) {
            duk_get_prop_string(c, 0, names[i]);
            m[i] = duk_is_undefined(c, -1) ? (i == 0 || i == 3 ? 1 : 0) : duk_to_number(c, -1);
            duk_pop(c);
        }
        canvas.bitmap->setTransform({m[0], m[1], m[2], m[3], m[4], m[5]});
        return 0;
    }
    requireArguments(c, 6, "setTransform");
    canvas.bitmap->setTransform({duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2),
                                 duk_to_number(c, 3), duk_to_number(c, 4), duk_to_number(c, 5)});
    return 0;
}

duk_ret_t CanvasElements::resetTransform(duk_context* c)
{
    thisContext(c).bitmap->setTransform({});
    return 0;
}

duk_ret_t CanvasElements::setLineDash(duk_context* c)
{
    requireArguments(c, 1, "setLineDash");
    if (!duk_is_object(c, 0))
        throw DomError("TypeError",
                       "Failed to execute 'setLineDash' on 'CanvasRenderingContext2D': The provided value "
                       "cannot be converted to a sequence.");
    std::vector<Float> lengths;
    duk_size_t count = std::min<duk_size_t>(duk_get_length(c, 0), 1024);
    for (duk_size_t i = 0; i < count; ++i) {
        duk_get_prop_index(c, 0, duk_uarridx_t(i));
        lengths.push_back(duk_to_number(c, -1));
        duk_pop(c);
    }
    thisContext(c).bitmap->setLineDash(lengths);
    return 0;
}

duk_ret_t CanvasElements::getLineDash(duk_context* c)
{
    const auto& dash = thisContext(c).bitmap->lineDash();
    duk_push_array(c);
    for (size_t i = 0; i < dash.size(); ++i) {
        duk_push_number(c, dash[i]);
        duk_put_prop_index(c, -2, duk_uarridx_t(i));
    }
    return 1;
}

duk_ret_t CanvasElements::getImageData(duk_context* c)
{
    requireArguments(c, 4, "getImageData");
    Canvas& canvas = thisContext(c);
    int64_t x = longArgument(c, 0), y = longArgument(c, 1);
    int64_t width = longArgument(c, 2), height = longArgument(c, 3);
    if (width == 0)
        throw DomError("IndexSizeError", "Failed to execute 'getImageData' on 'CanvasRenderingContext2D': "
                                         "The source width is 0.");
    if (height == 0)
        throw DomError("IndexSizeError", "Failed to execute 'getImageData' on 'CanvasRenderingContext2D': "
                                         "The source height is 0.");
    if (!canvas.originClean)
        throw DomError("SecurityError", "Failed to execute 'getImageData' on 'CanvasRenderingContext2D': "
                                        "The canvas has been tainted by cross-origin data.");
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (width * height > CanvasPixelLimit)
        throw DomError("RangeError", "Out of memory at ImageData creation");
    uint8_t* data = pushImageData(c, int(width), int(height));
    // Only what lies on the bitmap is read; the rest stays transparent.
    if (canvas.shown && x < canvas.bitmap->width() && y < canvas.bitmap->height() && x + width > 0 &&
        y + height > 0)
        canvas.bitmap->readPixels(int(x), int(y), int(width), int(height), data);
    return 1;
}

duk_ret_t CanvasElements::putImageData(duk_context* c)
{
    requireArguments(c, 3, "putImageData");
    int given = int(duk_get_top(c));
    if (given != 3 && given != 7)
        requireArguments(c, 7, "putImageData");
    Canvas& canvas = thisContext(c);
    if (!duk_is_object(c, 0))
        throw DomError("TypeError",
                       "Failed to execute 'putImageData' on 'CanvasRenderingContext2D': parameter 1 is not "
                       "of type 'ImageData'.");
    duk_get_prop_string(c, 0, "width");
    duk_get_prop_string(c, 0, "height");
    duk_get_prop_string(c, 0, "data");
    int width = duk_to_int(c, -3), height = duk_to_int(c, -2);
    duk_size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(duk_get_buffer_data(c, -1, &size));
    if (!data || width <= 0 || height <= 0 || size < size_t(width) * size_t(height) * 4)
        throw DomError("TypeError",
                       "Failed to execute 'putImageData' on 'CanvasRenderingContext2D': parameter 1 is not "
                       "of type 'ImageData'.");
    int64_t x = longArgument(c, 1), y = longArgument(c, 2);
    Rect dirty(0, 0, width, height);
    if (given == 7)
        dirty = Rect(longArgument(c, 3), longArgument(c, 4), longArgument(c, 5), longArgument(c, 6));
    if (canvas.shown && std::llabs(x) < (int64_t(1) << 30) && std::llabs(y) < (int64_t(1) << 30))
        canvas.bitmap->writePixels(data, width, height, int(x), int(y), dirty);
    duk_pop_3(c);
    drew(canvas);
    return 0;
}

duk_ret_t CanvasElements::createImageData(duk_context* c)
{
    requireArguments(c, 1, "createImageData");
    thisContext(c);
    if (duk_is_object(c, 0)) {
        duk_get_prop_string(c, 0, "width");
        duk_get_prop_string(c, 0, "height");
        int width = duk_to_int(c, -2), height = duk_to_int(c, -1);
        if (width <= 0 || height <= 0)
            throw DomError("IndexSizeError", "The source width is 0.");
        pushImageData(c, width, height);
        return 1;
    }
    requireArguments(c, 2, "createImageData");
    int64_t width = std::llabs(int64_t(longArgument(c, 0))), height = std::llabs(int64_t(longArgument(c, 1)));
    if (width == 0)
        throw DomError("IndexSizeError", "Failed to execute 'createImageData' on "
                                         "'CanvasRenderingContext2D': The source width is 0.");
    if (height == 0)
        throw DomError("IndexSizeError", "Failed to execute 'createImageData' on "
                                         "'CanvasRenderingContext2D': The source height is 0.");
    if (width * height > CanvasPixelLimit)
        throw DomError("RangeError", "Out of memory at ImageData creation");
    pushImageData(c, int(width), int(height));
    return 1;
}

duk_ret_t CanvasElements::createLinearGradient(duk_context* c)
{
    requireArguments(c, 4, "createLinearGradient");
    thisContext(c);
    const char* m = "createLinearGradient";
    auto gradient = CoreGraphics::CanvasGradient::linear({finiteArgument(c, 0, m), finiteArgument(c, 1, m)},
                                                         {finiteArgument(c, 2, m), finiteArgument(c, 3, m)});
    size_t bytes = gradient->memoryBytes();
    pushPaint(c, Paint{std::move(gradient), true, bytes}, m_gradientProto);
    return 1;
}

duk_ret_t CanvasElements::createRadialGradient(duk_context* c)
{
    requireArguments(c, 6, "createRadialGradient");
    thisContext(c);
    const char* m = "createRadialGradient";
    double v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = finiteArgument(c, i, m);
    if (v[2] < 0 || v[5] < 0)
        throw DomError("IndexSizeError",
                       Foundation::format("Failed to execute 'createRadialGradient' on "
                                          "'CanvasRenderingContext2D': The %s radius provided (%g) is "
                                          "negative.",
                                          v[2] < 0 ? "r0" : "r1", v[2] < 0 ? v[2] : v[5]));
    auto gradient = CoreGraphics::CanvasGradient::radial({v[0], v[1]}, v[2], {v[3], v[4]}, v[5]);
    size_t bytes = gradient->memoryBytes();
    pushPaint(c, Paint{std::move(gradient), true, bytes}, m_gradientProto);
    return 1;
}

duk_ret_t CanvasElements::createPattern(duk_context* c)
{
    requireArguments(c, 2, "createPattern");
    thisContext(c);
    Source source = sourceAt(c, 0);
    using Repetition = CoreGraphics::CanvasPattern::Repetition;
    std::string word = duk_is_null(c, 1) ? "" : ScriptBindings::stringArgument(c, 1);
    Repetition repetition = Repetition::Repeat;
    if (word == "repeat-x")
        repetition = Repetition::RepeatX;
    else if (word == "repeat-y")
        repetition = Repetition::RepeatY;
    else if (word == "no-repeat")
        repetition = Repetition::NoRepeat;
    else if (!word.empty() && word != "repeat")
        throw DomError("SyntaxError", "Failed to execute 'createPattern' on 'CanvasRenderingContext2D': "
                                      "The provided type ('" +
                                          word +
                                          "') is not one of 'repeat', 'no-repeat', 'repeat-x', or "
                                          "'repeat-y'.");
    if (!source.image && !source.canvas) {
        duk_push_null(c);
        return 1;
    }
    // A canvas is taken as it shows now: its copy is the pattern's own.
    auto pattern = std::make_shared<CoreGraphics::CanvasPattern>(CoreGraphics::CanvasPattern{
        source.image ? *source.image : source.canvas->bitmap->image(), repetition});
    size_t bytes = source.image ? 0 : size_t(pattern->image.width()) * size_t(pattern->image.height()) * 4;
    pushPaint(c,
              Paint{std::shared_ptr<const CoreGraphics::CanvasPattern>(std::move(pattern)),
                    source.originClean, bytes},
              m_patternProto);
    return 1;
}

const ScriptBindings::MemberMethodOf<CanvasElements> CanvasElements::StateMethods[] = {
    {"save", 0, &CanvasElements::save},
    {"restore", 0, &CanvasElements::restore},
    {"scale", DUK_VARARGS, &CanvasElements::scale},
    {"rotate", DUK_VARARGS, &CanvasElements::rotate},
    {"translate", DUK_VARARGS, &CanvasElements::translate},
    {"transform", DUK_VARARGS, &CanvasElements::transform},
    {"setTransform", DUK_VARARGS, &CanvasElements::setTransform},
    {"resetTransform", 0, &CanvasElements::resetTransform},
    {"setLineDash", DUK_VARARGS, &CanvasElements::setLineDash},
    {"getLineDash", 0, &CanvasElements::getLineDash},
};

const ScriptBindings::MemberMethodOf<CanvasElements> CanvasElements::PixelMethods[] = {
    {"getImageData", DUK_VARARGS, &CanvasElements::getImageData},
    {"putImageData", DUK_VARARGS, &CanvasElements::putImageData},
    {"createImageData", DUK_VARARGS, &CanvasElements::createImageData},
    {"createLinearGradient", DUK_VARARGS, &CanvasElements::createLinearGradient},
    {"createRadialGradient", DUK_VARARGS, &CanvasElements::createRadialGradient},
    {"createPattern", DUK_VARARGS, &CanvasElements::createPattern},
};

duk_ret_t CanvasElements::setShadowColor(duk_context* c)
{
    if (auto color = detail::parseCssColor(ScriptBindings::stringArgument(c, 0)))
        thisContext(c).bitmap->setShadowColor(*color);
    return 0;
}

duk_ret_t CanvasElements::setFont(duk_context* c)
{
    Canvas& canvas = thisContext(c);
    if (auto font = parseCanvasFont(ScriptBindings::stringArgument(c, 0))) {
        canvas.bitmap->setFont(font->font);
        canvas.font = std::move(font->text);
    }
    return 0;
}

void CanvasElements::installContextState()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_contextProto);
    // Styles.
    for (bool stroke : {false, true}) {
        m_bindings.accessor(
            -1, stroke ? "strokeStyle" : "fillStyle",
            [this, stroke](duk_context* c) {
                pushStyle(c, stroke);
                return duk_ret_t(1);
            },
            [this, stroke](duk_context* c) {
                setStyle(c, stroke);
                return duk_ret_t(0);
            });
    }
    // Numbers the bitmap takes or ignores as the canvas does.
    struct NumberProperty {
        const char* name;
        Float (*get)(const Canvas2D&);
        void (*set)(Canvas2D&, Float);
    };
    static constexpr NumberProperty Numbers[] = {
        {"lineWidth", [](const Canvas2D& b) { return b.lineWidth(); },
         [](Canvas2D& b, Float v) { b.setLineWidth(v); }},
        {"miterLimit", [](const Canvas2D& b) { return b.miterLimit(); },
         [](Canvas2D& b, Float v) { b.setMiterLimit(v); }},
        {"globalAlpha", [](const Canvas2D& b) { return b.globalAlpha(); },
         [](Canvas2D& b, Float v) { b.setGlobalAlpha(v); }},
        {"lineDashOffset", [](const Canvas2D& b) { return b.lineDashOffset(); },
         [](Canvas2D& b, Float v) { b.setLineDashOffset(v); }},
        {"shadowBlur", [](const Canvas2D& b) { return b.shadowBlur(); },
         [](Canvas2D& b, Float v) { b.setShadowBlur(v); }},
        {"shadowOffsetX", [](const Canvas2D& b) { return b.shadowOffset().width; },
         [](Canvas2D& b, Float v) {
             b.setShadowOffset({v, b.shadowOffset().height});
         }},
        {"shadowOffsetY", [](const Canvas2D& b) { return b.shadowOffset().height; },
         [](Canvas2D& b, Float v) {
             b.setShadowOffset({b.shadowOffset().width, v});
         }},
    };
    for (const auto& property : Numbers) {
        m_bindings.accessor(
            -1, property.name,
            [this, get = property.get](duk_context* c) {
                duk_push_number(c, get(*thisContext(c).bitmap));
                return duk_ret_t(1);
            },
            [this, set = property.set](duk_context* c) {
                set(*thisContext(c).bitmap, duk_to_number(c, 0));
                return duk_ret_t(0);
            });
    }
    installContextWords();
    m_bindings.methods(*this, StateMethods);
    duk_pop(c);
}

void CanvasElements::installContextWords()
{
    // Words: an unknown one is ignored.
    auto word = [this](const char* name, auto table, auto get, auto set) {
        m_bindings.accessor(
            -1, name,
            [this, table, get](duk_context* c) {
                duk_push_string(c, nameOf(*table, get(*thisContext(c).bitmap)));
                return duk_ret_t(1);
            },
            [this, table, set](duk_context* c) {
                if (auto value = byName(*table, ScriptBindings::stringArgument(c, 0)))
                    set(*thisContext(c).bitmap, *value);
                return duk_ret_t(0);
            });
    };
    word(
        "globalCompositeOperation", &Composites, [](const Canvas2D& b) { return b.compositeOperation(); },
        [](Canvas2D& b, CanvasComposite v) { b.setCompositeOperation(v); });
    word(
        "lineCap", &LineCaps, [](const Canvas2D& b) { return b.lineCap(); },
        [](Canvas2D& b, CoreGraphics::CanvasLineCap v) { b.setLineCap(v); });
    word(
        "lineJoin", &LineJoins, [](const Canvas2D& b) { return b.lineJoin(); },
        [](Canvas2D& b, CoreGraphics::CanvasLineJoin v) { b.setLineJoin(v); });
    word(
        "textAlign", &TextAligns, [](const Canvas2D& b) { return b.textAlign(); },
        [](Canvas2D& b, CoreGraphics::CanvasTextAlign v) { b.setTextAlign(v); });
    word(
        "textBaseline", &TextBaselines, [](const Canvas2D& b) { return b.textBaseline(); },
        [](Canvas2D& b, CoreGraphics::CanvasTextBaseline v) { b.setTextBaseline(v); });
    m_bindings.accessor(
        -1, "shadowColor",
        [this](duk_context* c) {
            ScriptBindings::pushString(c, serializeColor(thisContext(c).bitmap->shadowColor()));
            return duk_ret_t(1);
        },
        [this](duk_context* c) { return setShadowColor(c); });
    m_bindings.accessor(
        -1, "font",
        [this](duk_context* c) {
            ScriptBindings::pushString(c, thisContext(c).font);
            return duk_ret_t(1);
        },
        [this](duk_context* c) { return setFont(c); });
    for (const char* name : {"imageSmoothingEnabled", "webkitImageSmoothingEnabled"}) {
        m_bindings.accessor(
            -1, name,
            [this](duk_context* c) {
                duk_push_boolean(c, thisContext(c).bitmap->imageSmoothing());
                return duk_ret_t(1);
            },
            [this](duk_context* c) {
                thisContext(c).bitmap->setImageSmoothing(duk_to_boolean(c, 0));
                return duk_ret_t(0);
            });
    }
    m_bindings.accessor(-1, "direction", [](duk_context* c) {
        duk_push_string(c, "ltr");
        return duk_ret_t(1);
    });
}

duk_ret_t CanvasElements::isPointInPath(duk_context* c)
{
    requireArguments(c, 2, "isPointInPath");
    duk_push_boolean(c, thisContext(c).bitmap->isPointInPath({duk_to_number(c, 0), duk_to_number(c, 1)},
                                                             fillRuleAt(c, 2)));
    return 1;
}

duk_ret_t CanvasElements::isPointInStroke(duk_context* c)
{
    requireArguments(c, 2, "isPointInStroke");
    duk_push_boolean(c, thisContext(c).bitmap->isPointInStroke({duk_to_number(c, 0), duk_to_number(c, 1)}));
    return 1;
}

duk_ret_t CanvasElements::clip(duk_context* c)
{
    Canvas& canvas = thisContext(c);
    canvas.bitmap->clip(fillRuleAt(c, 0));
    return 0;
}

duk_ret_t CanvasElements::measureText(duk_context* c)
{
    requireArguments(c, 1, "measureText");
    auto metrics = thisContext(c).bitmap->measureText(ScriptBindings::stringArgument(c, 0));
    duk_push_object(c);
    const std::pair<const char*, Float> values[] = {
        {"width", metrics.width},
        {"actualBoundingBoxLeft", metrics.actualBoundingBoxLeft},
        {"actualBoundingBoxRight", metrics.actualBoundingBoxRight},
        {"actualBoundingBoxAscent", metrics.actualBoundingBoxAscent},
        {"actualBoundingBoxDescent", metrics.actualBoundingBoxDescent},
        {"fontBoundingBoxAscent", metrics.fontBoundingBoxAscent},
        {"fontBoundingBoxDescent", metrics.fontBoundingBoxDescent},
    };
    for (const auto& [name, value] : values) {
        duk_push_number(c, value);
        duk_put_prop_string(c, -2, name);
    }
    return 1;
}

duk_ret_t CanvasElements::drawImage(duk_context* c)
{
    int given = int(duk_get_top(c));
    if (given != 3 && given != 5 && given != 9)
        throw DomError("TypeError",
                       Foundation::format(
                           "Failed to execute 'drawImage' on 'CanvasRenderingContext2D': Valid arities are: "
                           "[3, 5, 9], but %d arguments provided.",
                           given));
    Canvas& canvas = thisContext(c);
    Source source = sourceAt(c, 0);
    if (!source.originClean)
        canvas.originClean = false;
    if (!source.image && !source.canvas)
        return 0;
    double n[8];
    for (int i = 1; i < given; ++i)
        n[i - 1] = duk_to_number(c, i);
    Float w = source.width, h = source.height;
    Rect from(0, 0, w, h), to;
    if (given == 3)
        to = Rect(n[0], n[1], w, h);
    else if (given == 5)
        to = Rect(n[0], n[1], n[2], n[3]);
    else {
        from = Rect(n[0], n[1], n[2], n[3]);
        to = Rect(n[4], n[5], n[6], n[7]);
    }
    if (source.image)
        canvas.bitmap->drawImage(*source.image, from, to);
    else
        canvas.bitmap->drawCanvas(*source.canvas->bitmap, from, to);
    drew(canvas);
    return 0;
}

const ScriptBindings::MemberMethodOf<CanvasElements> CanvasElements::PathTestMethods[] = {
    {"isPointInPath", DUK_VARARGS, &CanvasElements::isPointInPath},
    {"isPointInStroke", DUK_VARARGS, &CanvasElements::isPointInStroke},
    {"clip", DUK_VARARGS, &CanvasElements::clip},
};

const ScriptBindings::MemberMethodOf<CanvasElements> CanvasElements::MeasureAndImageMethods[] = {
    {"measureText", DUK_VARARGS, &CanvasElements::measureText},
    {"drawImage", DUK_VARARGS, &CanvasElements::drawImage},
};

void CanvasElements::installPaths()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_contextProto);
    auto pathCall = [this](duk_context* c, auto call) {
        Canvas& canvas = thisContext(c);
        call(*canvas.bitmap);
        recount(canvas);
        return duk_ret_t(0);
    };
    auto radius = [](duk_context* c, duk_idx_t index, const char* method) {
        double value = duk_to_number(c, index);
        if (value < 0)
            throw DomError(
                "IndexSizeError",
                Foundation::format("Failed to execute '%s' on 'CanvasRenderingContext2D': The radius "
                                   "provided (%g) is negative.",
                                   method, value));
        return value;
    };
    m_bindings.methods({
        {"beginPath", 0,
         [pathCall](duk_context* c) { return pathCall(c, [](Canvas2D& b) { b.beginPath(); }); }},
        {"closePath", 0,
         [pathCall](duk_context* c) { return pathCall(c, [](Canvas2D& b) { b.closePath(); }); }},
        {"moveTo", DUK_VARARGS,
         [pathCall](duk_context* c) {
             requireArguments(c, 2, "moveTo");
             return pathCall(c, [c](Canvas2D& b) { b.moveTo(duk_to_number(c, 0), duk_to_number(c, 1)); });
         }},
        {"lineTo", DUK_VARARGS,
         [pathCall](duk_context* c) {
             requireArguments(c, 2, "lineTo");
             return pathCall(c, [c](Canvas2D& b) { b.lineTo(duk_to_number(c, 0), duk_to_number(c, 1)); });
         }},
        {"quadraticCurveTo", DUK_VARARGS,
         [pathCall](duk_context* c) {
             requireArguments(c, 4, "quadraticCurveTo");
             return pathCall(c, [c](Canvas2D& b) {
                 b.quadraticCurveTo(duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2),
                                    duk_to_number(c, 3));
             });
         }},
        {"bezierCurveTo", DUK_VARARGS,
         [pathCall](duk_context* c) {
             requireArguments(c, 6, "bezierCurveTo");
             return pathCall(c, [c](Canvas2D& b) {
                 b.bezierCurveTo(duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2),
                                 duk_to_number(c, 3), duk_to_number(c, 4), duk_to_number(c, 5));
             });
         }},
        {"arc", DUK_VARARGS,
         [pathCall, radius](duk_context* c) {
             requireArguments(c, 5, "arc");
             double r = radius(c, 2, "arc");
             return pathCall(c, [c, r](Canvas2D& b) {
                 b.arc(duk_to_number(c, 0), duk_to_number(c, 1), r, duk_to_number(c, 3), duk_to_number(c, 4),
                       duk_get_top(c) > 5 && duk_to_boolean(c, 5));
             });
         }},
        {"arcTo", DUK_VARARGS,
         [pathCall, radius](duk_context* c) {
             requireArguments(c, 5, "arcTo");
             double r = radius(c, 4, "arcTo");
             return pathCall(c, [c, r](Canvas2D& b) {
                 b.arcTo(duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2), duk_to_number(c, 3),
                         r);
             });
         }},
        {"ellipse", DUK_VARARGS,
         [pathCall, radius](duk_context* c) {
             requireArguments(c, 7, "ellipse");
             double rx = radius(c, 2, "ellipse"), ry = radius(c, 3, "ellipse");
             return pathCall(c, [c, rx, ry](Canvas2D& b) {
                 b.ellipse(duk_to_number(c, 0), duk_to_number(c, 1), rx, ry, duk_to_number(c, 4),
                           duk_to_number(c, 5), duk_to_number(c, 6),
                           duk_get_top(c) > 7 && duk_to_boolean(c, 7));
             });
         }},
        {"rect", DUK_VARARGS,
         [pathCall](duk_context* c) {
             requireArguments(c, 4, "rect");
             return pathCall(c, [c](Canvas2D& b) {
                 b.rect({duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2), duk_to_number(c, 3)});
             });
         }},
    });
    m_bindings.methods(*this, PathTestMethods);
    duk_pop(c);
}

void CanvasElements::installDrawing()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_contextProto);
    auto draw = [this](duk_context* c, auto call) {
        Canvas& canvas = thisContext(c);
        call(*canvas.bitmap);
        drew(canvas);
        return duk_ret_t(0);
    };
    auto rectAt = [](duk_context* c) {
        return Rect(duk_to_number(c, 0), duk_to_number(c, 1), duk_to_number(c, 2), duk_to_number(c, 3));
    };
    auto text = [draw](duk_context* c, bool stroke) {
        requireArguments(c, 3, stroke ? "strokeText" : "fillText");
        std::string line = ScriptBindings::stringArgument(c, 0);
        std::optional<Float> maxWidth;
        if (duk_get_top(c) > 3 && !duk_is_undefined(c, 3))
            maxWidth = duk_to_number(c, 3);
        return draw(c, [&](Canvas2D& b) {
            if (stroke)
                b.strokeText(line, duk_to_number(c, 1), duk_to_number(c, 2), maxWidth);
            else
                b.fillText(line, duk_to_number(c, 1), duk_to_number(c, 2), maxWidth);
        });
    };
    m_bindings.methods({
        {"fillRect", DUK_VARARGS,
         [draw, rectAt](duk_context* c) {
             requireArguments(c, 4, "fillRect");
             return draw(c, [&](Canvas2D& b) { b.fillRect(rectAt(c)); });
         }},
        {"strokeRect", DUK_VARARGS,
         [draw, rectAt](duk_context* c) {
             requireArguments(c, 4, "strokeRect");
             return draw(c, [&](Canvas2D& b) { b.strokeRect(rectAt(c)); });
         }},
        {"clearRect", DUK_VARARGS,
         [draw, rectAt](duk_context* c) {
             requireArguments(c, 4, "clearRect");
             return draw(c, [&](Canvas2D& b) { b.clearRect(rectAt(c)); });
         }},
        {"fill", DUK_VARARGS,
         [draw](duk_context* c) { return draw(c, [c](Canvas2D& b) { b.fill(fillRuleAt(c, 0)); }); }},
        {"stroke", DUK_VARARGS, [draw](duk_context* c) { return draw(c, [](Canvas2D& b) { b.stroke(); }); }},
        {"fillText", DUK_VARARGS, [text](duk_context* c) { return text(c, false); }},
        {"strokeText", DUK_VARARGS, [text](duk_context* c) { return text(c, true); }},
    });
    m_bindings.methods(*this, MeasureAndImageMethods);
    duk_pop(c);
}

void CanvasElements::installPixels()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_contextProto);
    m_bindings.methods(*this, PixelMethods);
    duk_pop(c);
}

} // namespace WebKit
