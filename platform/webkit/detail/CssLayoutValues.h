// The values of the layout's properties that CSS writes in forms of their own: calc() sums of
// lengths and percentages (computed once the font and the view are known), the content of a
// ::before or ::after (strings, attr() and url() in a row), the shorthands flex, flex-flow and
// border-spacing, and the -webkit- spellings of the flexible box properties.
//
//     auto value = evaluateCssCalc("calc(100% - 2em)", {.em = 16}); // {-32 px, 100 %}
#pragma once

#include "platform/webkit/detail/ComputedStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit::detail {

using CssComponents = std::vector<std::vector<CssToken>>;
using CssLonghands = std::vector<std::pair<CssProperty, CssValue>>;

// One longhand's value from one component (defined with the property table), or nothing when it
// is not valid for it.
std::optional<CssValue> cssLonghandValue(CssProperty property, const std::vector<CssToken>& component);

// The property a -webkit- name stands for ("-webkit-justify-content" is "justify-content",
// "-webkit-transform-origin" is "transform-origin": the names the platform's web view knew for
// flexible boxes, transforms, transitions and animations), or the name as it is.
std::string_view unprefixedCssName(std::string_view name);

// What one unit of each relative length is worth where a calc() is computed: the font size,
// the root's font size, and the view's size.
struct CssUnits {
    double em = 16, rem = 16;
    double viewportWidth = 0, viewportHeight = 0;
};
// A calc() computed: its pixels and its percentage (of whatever the property's are of).
struct CssCalcValue {
    double pixels = 0, percent = 0;
};
// Whether a component (a calc( or -webkit-calc( function and its arguments) is a calc() of
// lengths, and percentages where `percent`: terms added and taken away, multiplied and divided
// by numbers, in parentheses or nested calc()s to a bounded depth.
bool isCssCalc(const std::vector<CssToken>& component, bool percent);
// Its value as the units are worth, or nothing when the text is not one.
std::optional<CssCalcValue> evaluateCssCalc(std::string_view text, const CssUnits& units);
// A computed calc() as getComputedStyle writes it: "calc(100% - 20px)".
std::string serializeCssCalc(const CssValue& value);

// One piece of a ::before or ::after's content.
struct CssContentItem {
    enum class Kind : unsigned char { Text, Attribute, Url } kind;
    std::string text; // the text, the attribute's name, or the url
};
// The content property's value: normal, none, or strings, attr()s and url()s in a row.
std::optional<CssValue> contentValueOf(const CssComponents& components);
std::vector<CssContentItem> contentItemsOf(const CssValue& value);
std::string serializeCssContent(const CssValue& value);

// The longhands a layout shorthand (flex, flex-flow, border-spacing) sets, or nothing for another
// name; and its value as those longhands, or nothing when it is not valid.
std::optional<std::vector<CssProperty>> layoutShorthandLonghands(std::string_view name);
std::optional<CssLonghands> expandLayoutShorthand(std::string_view name, const CssComponents& components);

} // namespace WebKit::detail
