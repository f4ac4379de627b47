#include "platform/webkit/detail/SvgSerializer.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace WebKit::detail {

namespace {

// The SVG names HTML's parser lowers, as SVG spells them.
constexpr std::array ElementNames = {
    "altGlyph",
    "altGlyphDef",
    "altGlyphItem",
    "animateColor",
    "animateMotion",
    "animateTransform",
    "clipPath",
    "feBlend",
    "feColorMatrix",
    "feComponentTransfer",
    "feComposite",
    "feConvolveMatrix",
    "feDiffuseLighting",
    "feDisplacementMap",
    "feDistantLight",
    "feDropShadow",
    "feFlood",
    "feFuncA",
    "feFuncB",
    "feFuncG",
    "feFuncR",
    "feGaussianBlur",
    "feImage",
    "feMerge",
    "feMergeNode",
    "feMorphology",
    "feOffset",
    "fePointLight",
    "feSpecularLighting",
    "feSpotLight",
    "feTile",
    "feTurbulence",
    "foreignObject",
    "glyphRef",
    "linearGradient",
    "radialGradient",
    "textPath",
};
constexpr std::array AttributeNames = {
    "attributeName",
    "attributeType",
    "baseFrequency",
    "baseProfile",
    "calcMode",
    "clipPathUnits",
    "diffuseConstant",
    "edgeMode",
    "filterUnits",
    "glyphRef",
    "gradientTransform",
    "gradientUnits",
    "kernelMatrix",
    "kernelUnitLength",
    "keyPoints",
    "keySplines",
    "keyTimes",
    "lengthAdjust",
    "limitingConeAngle",
    "markerHeight",
    "markerUnits",
    "markerWidth",
    "maskContentUnits",
    "maskUnits",
    "numOctaves",
    "pathLength",
    "patternContentUnits",
    "patternTransform",
    "patternUnits",
    "pointsAtX",
    "pointsAtY",
    "pointsAtZ",
    "preserveAlpha",
    "preserveAspectRatio",
    "primitiveUnits",
    "refX",
    "refY",
    "repeatCount",
    "repeatDur",
    "requiredExtensions",
    "requiredFeatures",
    "specularConstant",
    "specularExponent",
    "spreadMethod",
    "startOffset",
    "stdDeviation",
    "stitchTiles",
    "surfaceScale",
    "systemLanguage",
    "tableValues",
    "targetX",
    "targetY",
    "textLength",
    "viewBox",
    "viewTarget",
    "xChannelSelector",
    "yChannelSelector",
    "zoomAndPan",
};

template <size_t N>
std::string_view spelled(std::string_view lowered, const std::array<const char*, N>& names)
{
    for (const char* name : names) {
        std::string_view candidate(name);
        if (candidate.size() != lowered.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < candidate.size() && same; ++i)
            same = char(candidate[i] | 0x20) == lowered[i] || candidate[i] == lowered[i];
        if (same)
            return candidate;
    }
    return lowered;
}

bool isXmlName(std::string_view name, bool attribute)
{
    if (name.empty())
        return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0]))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.' && c != ':')
            return false;
    // Only the prefixes the document declares (or XML itself).
    if (auto colon = name.find(':'); colon != std::string_view::npos) {
        std::string_view prefix = name.substr(0, colon);
        return attribute && (prefix == "xlink" || prefix == "xml") &&
               name.find(':', colon + 1) == name.npos && colon + 1 < name.size();
    }
    return true;
}

// Elements left out with everything inside them.
bool leftOut(const Element& element)
{
    return element.hasTag("script") || element.hasTag("foreignobject") ||
           !isXmlName(element.tagName(), false);
}

void appendStartTag(std::string& out, const Element& element, const CoreGraphics::Color* rootColor)
{
    out += '<';
    out += spelled(element.tagName(), ElementNames);
    if (rootColor) {
        out += " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
        auto channel = [](double value) {
            return std::to_string(int(std::lround(std::clamp(value, 0.0, 1.0) * 255)));
        };
        char alpha[16];
        std::snprintf(alpha, sizeof alpha, "%.3f", std::clamp(rootColor->alpha, 0.0, 1.0));
        out += " color=\"rgba(" + channel(rootColor->red) + "," + channel(rootColor->green) + "," +
               channel(rootColor->blue) + "," + alpha + ")\"";
    }
    for (const auto& [name, value] : element.attributes()) {
        if (name == "xmlns" || name.starts_with("xmlns:") || !isXmlName(name, true) ||
            (rootColor && name == "color"))
            continue;
        out += ' ';
        out += spelled(name, AttributeNames);
        out += "=\"";
        Foundation::appendEscapingXML(out, value, Foundation::XMLPlace::Attribute);
        out += '"';
    }
}

} // namespace

SvgSerializer::Serialised SvgSerializer::document(const Element& svg, size_t maxBytes,
                                                  const CoreGraphics::Color& color)
{
    Serialised result;
    std::string& out = result.text;
    // Each open element with the index of its next child.
    std::vector<std::pair<const Element*, size_t>> open;
    auto enter = [&](const Element& element) {
        appendStartTag(out, element, open.empty() ? &color : nullptr);
        if (element.children().empty()) {
            out += "/>";
            return;
        }
        out += '>';
        open.emplace_back(&element, 0);
    };
    enter(svg);
    while (!open.empty()) {
        if (out.size() > maxBytes) {
            result.complete = false;
            out.resize(maxBytes);
            return result;
        }
        auto& [element, next] = open.back();
        if (next == element->children().size()) {
            out += "</";
            out += spelled(element->tagName(), ElementNames);
            out += '>';
            open.pop_back();
            continue;
        }
        const Node& child = *element->children()[next++];
        if (child.type() == Node::Type::Text)
            Foundation::appendEscapingXML(out, static_cast<const Text&>(child).data(),
                                          Foundation::XMLPlace::Text);
        else if (child.isElement() && !leftOut(static_cast<const Element&>(child)))
            enter(static_cast<const Element&>(child));
    }
    if (out.size() > maxBytes) {
        result.complete = false;
        out.resize(maxBytes);
    }
    return result;
}

} // namespace WebKit::detail
