#include "platform/webkit/detail/PaintValues.h"

#include "platform/foundation/String.h"
#include "platform/webkit/detail/CssGrammar.h"
#include "platform/webkit/detail/CssValueReading.h"
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/detail/Gradients.h"

#include <algorithm>
#include <array>

namespace WebKit::detail {

namespace {

using Type = CssToken::Type;
using Kind = CssValue::Kind;
using Component = CssComponent;
using Components = CssComponents;

// A kept value: the common ones as keywords (static text, no string to copy from style to style).
CssValue keptValue(std::string text)
{
    static constexpr std::array<std::string_view, 12> common = {
        "none",     "auto",     "cover", "contain", "repeat",    "no-repeat",
        "repeat-x", "repeat-y", "0% 0%", "50% 50%", "100% 100%", "50% 0%"};
    CssValue value;
    for (std::string_view word : common)
        if (text == word) {
            value.keyword = word;
            return value;
        }
    value.kind = Kind::List;
    value.text = std::move(text);
    return value;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

// A layer's image: none, a url, or a gradient (set into `gradient`).
bool imageOf(const Component& component, std::string* url, std::optional<CssGradient>* gradient)
{
    if (isWord(component, "none"))
        return true;
    if (component.size() == 1 && component[0].is(Type::Url)) {
        *url = component[0].value;
        return true;
    }
    auto name = functionName(component);
    if (!name)
        return false;
    if (*name == "url") {
        for (const auto& token : component)
            if (token.is(Type::String)) {
                *url = token.value;
                return true;
            }
        return false;
    }
    *gradient = gradientOf(component);
    return gradient->has_value();
}

// Sizes and repeats of a layer.

// `prefixed`: -webkit-background-size, whose one value is both sides.
std::optional<std::string> layerSizeOf(const Components& parts, BackgroundLayer* layer = nullptr,
                                       bool prefixed = false)
{
    if (parts.size() == 1 && (isWord(parts[0], "cover") || isWord(parts[0], "contain"))) {
        if (layer)
            layer->fit =
                isWord(parts[0], "cover") ? BackgroundLayer::Fit::Cover : BackgroundLayer::Fit::Contain;
        return *identOf(parts[0]);
    }
    if (parts.empty() || parts.size() > 2)
        return std::nullopt;
    std::optional<CssMeasure> sides[2];
    std::string texts[2];
    for (size_t i = 0; i < parts.size(); ++i) {
        if (isWord(parts[i], "auto")) {
            texts[i] = "auto";
        } else if ((sides[i] = measureOf(parts[i], true, false))) {
            texts[i] = sides[i]->text();
        } else {
            return std::nullopt;
        }
    }
    if (parts.size() == 1) {
        texts[1] = prefixed ? texts[0] : "auto";
        sides[1] = prefixed ? sides[0] : std::nullopt;
    }
    if (layer) {
        if (sides[0])
            layer->width = sides[0]->length();
        if (sides[1])
            layer->height = sides[1]->length();
    }
    return texts[0] == "auto" && texts[1] == "auto" ? "auto" : texts[0] + " " + texts[1];
}

std::optional<std::string> repeatOf(const Components& parts, BackgroundLayer* layer = nullptr)
{
    using R = BackgroundLayer::Repeat;
    auto single = [](const Component& part) -> std::optional<R> {
        auto word = identOf(part);
        if (!word)
            return std::nullopt;
        if (*word == "repeat")
            return R::Repeat;
        if (*word == "no-repeat")
            return R::NoRepeat;
        if (*word == "space")
            return R::Space;
        if (*word == "round")
            return R::Round;
        return std::nullopt;
    };
    std::optional<R> x, y;
    if (parts.size() == 1 && (isWord(parts[0], "repeat-x") || isWord(parts[0], "repeat-y"))) {
        const bool across = isWord(parts[0], "repeat-x");
        x = across ? R::Repeat : R::NoRepeat;
        y = across ? R::NoRepeat : R::Repeat;
    } else if (parts.size() == 1 || parts.size() == 2) {
        x = single(parts[0]);
        y = single(parts.back());
    }
    if (!x || !y)
        return std::nullopt;
    if (layer) {
        layer->repeatX = *x;
        layer->repeatY = *y;
    }
    static const char* names[] = {"repeat", "no-repeat", "space", "round"};
    if (*x == R::Repeat && *y == R::NoRepeat)
        return "repeat-x";
    if (*x == R::NoRepeat && *y == R::Repeat)
        return "repeat-y";
    if (*x == *y)
        return names[size_t(*x)];
    return std::string(names[size_t(*x)]) + " " + names[size_t(*y)];
}

// A list property: each comma-separated layer read by `layer`; nothing when one is not valid.
template <typename Read> std::optional<CssValue> layerListOf(const Components& components, Read layer)
{
    std::vector<std::string> texts;
    for (const auto& parts : splitAtCommas(components)) {
        auto text = layer(parts);
        if (!text)
            return std::nullopt;
        if (texts.size() < MaximumLayers)
            texts.push_back(std::move(*text));
    }
    return keptValue(joined(texts));
}

std::optional<CssShadow> shadowOf(const Components& parts, bool box, std::string* text)
{
    CssShadow shadow;
    std::optional<CssColorParts> color;
    std::vector<CssMeasure> lengths;
    bool lengthsEnded = false;
    for (const auto& part : parts) {
        if (box && isWord(part, "inset") && !shadow.inset) {
            shadow.inset = true;
            lengthsEnded = !lengths.empty();
            continue;
        }
        if (auto length = measureOf(part, false, true);
            length && !lengthsEnded && lengths.size() < (box ? 4u : 3u)) {
            lengths.push_back(*length);
            continue;
        }
        if (!color && (color = colorPartsOf(part))) {
            lengthsEnded = !lengths.empty();
            continue;
        }
        return std::nullopt;
    }
    if (lengths.size() < 2 || (lengths.size() > 2 && lengths[2].number < 0))
        return std::nullopt;
    lengths.resize(box ? 4 : 3, CssMeasure{0, Kind::Px});
    shadow.x = lengths[0].length().number;
    shadow.y = lengths[1].length().number;
    shadow.blur = lengths[2].length().number;
    if (box)
        shadow.spread = lengths[3].length().number;
    shadow.currentColor = !color || color->current;
    if (color && !color->current)
        shadow.color = color->color;
    if (text) {
        *text = shadow.currentColor ? "currentcolor" : cssColorText(shadow.color);
        for (const CssMeasure& length : lengths)
            *text += " " + length.text();
        if (shadow.inset)
            *text += " inset";
    }
    return shadow;
}

} // namespace

std::optional<CssValue> backgroundImageValue(const Components& components)
{
    const auto layers = splitAtCommas(components);
    for (const auto& parts : layers) {
        std::string url;
        std::optional<CssGradient> gradient;
        if (parts.size() != 1 || !imageOf(parts[0], &url, &gradient))
            return std::nullopt;
    }
    if (layers.size() == 1 && isWord(layers[0][0], "none"))
        return keptValue("none");
    if (layers.size() == 1 && layers[0][0].size() == 1 && layers[0][0][0].is(Type::Url)) {
        CssValue value; // one picture, as pages mostly give it
        value.kind = Kind::Url;
        value.text = layers[0][0][0].value;
        return value;
    }
    std::vector<std::string> texts;
    for (const auto& parts : layers)
        if (texts.size() < MaximumLayers)
            texts.push_back(
                cssText(parts[0]) +
                (parts[0][0].is(Type::Function) && !parts[0].back().is(Type::RightParen) ? ")" : ""));
    return keptValue(joined(texts));
}

std::optional<CssValue> backgroundPositionValue(const Components& components)
{
    return layerListOf(components, [](const Components& parts) -> std::optional<std::string> {
        auto position = positionOf(parts);
        return position ? std::optional(position->text()) : std::nullopt;
    });
}

std::optional<CssValue> backgroundSizeValue(const Components& components, bool prefixed)
{
    return layerListOf(components,
                       [prefixed](const Components& parts) { return layerSizeOf(parts, nullptr, prefixed); });
}

std::optional<CssValue> backgroundRepeatValue(const Components& components)
{
    return layerListOf(components, [](const Components& parts) { return repeatOf(parts); });
}

std::optional<CssValue> shadowValue(const Components& components, bool box)
{
    if (components.size() == 1 && isWord(components[0], "none"))
        return keptValue("none");
    return layerListOf(components, [box](const Components& parts) -> std::optional<std::string> {
        std::string text;
        return shadowOf(parts, box, &text) ? std::optional(text) : std::nullopt;
    });
}

std::optional<std::vector<CssValue>> backgroundShorthand(const Components& components)
{
    const auto layers = splitAtCommas(components);
    std::optional<CssValue> color;
    Components images;
    std::vector<std::string> positions, sizes, repeats;
    for (size_t l = 0; l < layers.size(); ++l) {
        const Components& parts = layers[l];
        if (l + 1 < layers.size() && l >= MaximumLayers - 1)
            continue; // past the bound, but for the last, which holds the colour
        std::optional<Component> image;
        std::optional<std::string> position, size, repeat;
        bool attachment = false;
        int boxes = 0;
        for (size_t i = 0; i < parts.size();) {
            const Component& part = parts[i];
            std::string url;
            std::optional<CssGradient> gradient;
            if (!image && imageOf(part, &url, &gradient)) {
                image = part;
                ++i;
                continue;
            }
            if (!position) {
                // The longest run of position keywords and lengths that makes a position, then
                // perhaps "/" and a size.
                size_t end = i;
                while (end < parts.size() && end - i < 4 &&
                       (measureOf(parts[end], true, true) || isWord(parts[end], "left") ||
                        isWord(parts[end], "right") || isWord(parts[end], "top") ||
                        isWord(parts[end], "bottom") || isWord(parts[end], "center")))
                    ++end;
                for (; end > i; --end)
                    if (auto read = positionOf(
                            Components(parts.begin() + ptrdiff_t(i), parts.begin() + ptrdiff_t(end)))) {
                        position = read->text();
                        break;
                    }
                if (position) {
                    i = end;
                    if (i < parts.size() && parts[i].size() == 1 && parts[i][0].isDelim('/')) {
                        size_t sizeEnd = std::min(parts.size(), i + 3);
                        for (; sizeEnd > i + 1; --sizeEnd)
                            if ((size = layerSizeOf(Components(parts.begin() + ptrdiff_t(i + 1),
                                                               parts.begin() + ptrdiff_t(sizeEnd)))))
                                break;
                        if (!size)
                            return std::nullopt;
                        i = sizeEnd;
                    }
                    continue;
                }
            }
            if (!repeat) {
                for (size_t count : {2, 1})
                    if (i + count <= parts.size() &&
                        (repeat = repeatOf(Components(parts.begin() + ptrdiff_t(i),
                                                      parts.begin() + ptrdiff_t(i + count))))) {
                        i += count;
                        break;
                    }
                if (repeat)
                    continue;
            }
            if (!attachment && (isWord(part, "scroll") || isWord(part, "fixed") || isWord(part, "local"))) {
                attachment = true;
                ++i;
                continue;
            }
            if (boxes < 2 &&
                (isWord(part, "border-box") || isWord(part, "padding-box") || isWord(part, "content-box"))) {
                ++boxes;
                ++i;
                continue;
            }
            if (l + 1 == layers.size() && !color && (color = cssColor(part))) {
                ++i;
                continue;
            }
            return std::nullopt;
        }
        if (parts.empty())
            return std::nullopt;
        images.push_back(image.value_or(Component{CssToken(Type::Ident, "none")}));
        if (l > 0)
            images.insert(images.end() - 1, Component{CssToken(Type::Comma)});
        positions.push_back(position.value_or("0% 0%"));
        sizes.push_back(size.value_or("auto"));
        repeats.push_back(repeat.value_or("repeat"));
    }
    CssValue initialColor;
    initialColor.kind = Kind::Initial;
    return std::vector<CssValue>{color.value_or(initialColor), *backgroundImageValue(images),
                                 keptValue(joined(positions)), keptValue(joined(sizes)),
                                 keptValue(joined(repeats))};
}

std::string computedLengths(std::string_view text, double em, double rem)
{
    if (text.find("em") == std::string_view::npos)
        return std::string(text);
    auto tokens = tokenizeCss(text);
    for (auto& token : tokens) {
        if (!token.is(Type::Dimension))
            continue;
        const std::string unit = Foundation::asciiLowercase(token.unit);
        if (unit == "em" || unit == "rem") {
            token.number *= unit == "em" ? em : rem;
            token.unit = "px";
        }
    }
    return cssText(tokens);
}

bool mayHaveBackgroundLayers(const ComputedStyle& style)
{
    const CssValue& images = style.value(CssProperty::BackgroundImage);
    return (images.kind == Kind::Url && !images.text.empty()) || images.kind == Kind::List;
}

std::vector<BackgroundLayer> backgroundLayersOf(const ComputedStyle& style)
{
    if (!mayHaveBackgroundLayers(style))
        return {};
    const CssValue& images = style.value(CssProperty::BackgroundImage);
    auto listed = [&](CssProperty property) {
        return splitAtCommas(cssComponents(tokenizeCss(style.serialize(property))));
    };
    const auto positions = listed(CssProperty::BackgroundPosition);
    const auto sizes = listed(CssProperty::BackgroundSize);
    const auto repeats = listed(CssProperty::BackgroundRepeat);
    const size_t count = images.kind == Kind::Url ? 1 : 0;
    const auto imageLayers = count ? std::vector<Components>{} : listed(CssProperty::BackgroundImage);
    std::vector<BackgroundLayer> layers;
    for (size_t i = 0; i < std::max(count, imageLayers.size()); ++i) {
        BackgroundLayer layer;
        if (count) {
            layer.url = images.text;
        } else {
            std::optional<CssGradient> gradient;
            if (imageLayers[i].size() != 1 || !imageOf(imageLayers[i][0], &layer.url, &gradient))
                continue;
            if (gradient) {
                for (auto& stop : gradient->stops)
                    if (stop.currentColor)
                        stop.color = style.color(CssProperty::Color);
                layer.gradient = std::make_shared<const CssGradient>(std::move(*gradient));
            }
        }
        // A list shorter than the images' is repeated.
        if (auto position = positionOf(positions[i % positions.size()]))
            layer.position = position->position();
        layerSizeOf(sizes[i % sizes.size()], &layer);
        repeatOf(repeats[i % repeats.size()], &layer);
        if (!layer.url.empty() || layer.gradient)
            layers.push_back(std::move(layer));
    }
    return layers;
}

std::vector<CssShadow> shadowsOf(const CssValue& value, const CoreGraphics::Color& color)
{
    if (value.kind != Kind::List)
        return {};
    std::vector<CssShadow> shadows;
    for (const auto& parts : splitAtCommas(cssComponents(tokenizeCss(value.text))))
        if (auto shadow = shadowOf(parts, true, nullptr)) {
            if (shadow->currentColor)
                shadow->color = color;
            shadows.push_back(*shadow);
        }
    return shadows;
}

} // namespace WebKit::detail
