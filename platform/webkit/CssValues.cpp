#include "platform/webkit/detail/CssValues.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace WebKit::detail {

namespace {

using CoreGraphics::Color;

Color byteColor(int red, int green, int blue, double alpha = 1)
{
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

// The CSS colour keywords, in alphabetical order.
std::optional<Color> namedColor(std::string_view name)
{
    static constexpr std::pair<std::string_view, unsigned> names[] = {
        {"aliceblue", 0xf0f8ff},
        {"antiquewhite", 0xfaebd7},
        {"aqua", 0x00ffff},
        {"aquamarine", 0x7fffd4},
        {"azure", 0xf0ffff},
        {"beige", 0xf5f5dc},
        {"bisque", 0xffe4c4},
        {"black", 0x000000},
        {"blanchedalmond", 0xffebcd},
        {"blue", 0x0000ff},
        {"blueviolet", 0x8a2be2},
        {"brown", 0xa52a2a},
        {"burlywood", 0xdeb887},
        {"cadetblue", 0x5f9ea0},
        {"chartreuse", 0x7fff00},
        {"chocolate", 0xd2691e},
        {"coral", 0xff7f50},
        {"cornflowerblue", 0x6495ed},
        {"cornsilk", 0xfff8dc},
        {"crimson", 0xdc143c},
        {"cyan", 0x00ffff},
        {"darkblue", 0x00008b},
        {"darkcyan", 0x008b8b},
        {"darkgoldenrod", 0xb8860b},
        {"darkgray", 0xa9a9a9},
        {"darkgreen", 0x006400},
        {"darkgrey", 0xa9a9a9},
        {"darkkhaki", 0xbdb76b},
        {"darkmagenta", 0x8b008b},
        {"darkolivegreen", 0x556b2f},
        {"darkorange", 0xff8c00},
        {"darkorchid", 0x9932cc},
        {"darkred", 0x8b0000},
        {"darksalmon", 0xe9967a},
        {"darkseagreen", 0x8fbc8f},
        {"darkslateblue", 0x483d8b},
        {"darkslategray", 0x2f4f4f},
        {"darkslategrey", 0x2f4f4f},
        {"darkturquoise", 0x00ced1},
        {"darkviolet", 0x9400d3},
        {"deeppink", 0xff1493},
        {"deepskyblue", 0x00bfff},
        {"dimgray", 0x696969},
        {"dimgrey", 0x696969},
        {"dodgerblue", 0x1e90ff},
        {"firebrick", 0xb22222},
        {"floralwhite", 0xfffaf0},
        {"forestgreen", 0x228b22},
        {"fuchsia", 0xff00ff},
        {"gainsboro", 0xdcdcdc},
        {"ghostwhite", 0xf8f8ff},
        {"gold", 0xffd700},
        {"goldenrod", 0xdaa520},
        {"gray", 0x808080},
        {"green", 0x008000},
        {"greenyellow", 0xadff2f},
        {"grey", 0x808080},
        {"honeydew", 0xf0fff0},
        {"hotpink", 0xff69b4},
        {"indianred", 0xcd5c5c},
        {"indigo", 0x4b0082},
        {"ivory", 0xfffff0},
        {"khaki", 0xf0e68c},
        {"lavender", 0xe6e6fa},
        {"lavenderblush", 0xfff0f5},
        {"lawngreen", 0x7cfc00},
        {"lemonchiffon", 0xfffacd},
        {"lightblue", 0xadd8e6},
        {"lightcoral", 0xf08080},
        {"lightcyan", 0xe0ffff},
        {"lightgoldenrodyellow", 0xfafad2},
        {"lightgray", 0xd3d3d3},
        {"lightgreen", 0x90ee90},
        {"lightgrey", 0xd3d3d3},
        {"lightpink", 0xffb6c1},
        {"lightsalmon", 0xffa07a},
        {"lightseagreen", 0x20b2aa},
        {"lightskyblue", 0x87cefa},
        {"lightslategray", 0x778899},
        {"lightslategrey", 0x778899},
        {"lightsteelblue", 0xb0c4de},
        {"lightyellow", 0xffffe0},
        {"lime", 0x00ff00},
        {"limegreen", 0x32cd32},
        {"linen", 0xfaf0e6},
        {"magenta", 0xff00ff},
        {"maroon", 0x800000},
        {"mediumaquamarine", 0x66cdaa},
        {"mediumblue", 0x0000cd},
        {"mediumorchid", 0xba55d3},
        {"mediumpurple", 0x9370db},
        {"mediumseagreen", 0x3cb371},
        {"mediumslateblue", 0x7b68ee},
        {"mediumspringgreen", 0x00fa9a},
        {"mediumturquoise", 0x48d1cc},
        {"mediumvioletred", 0xc71585},
        {"midnightblue", 0x191970},
        {"mintcream", 0xf5fffa},
        {"mistyrose", 0xffe4e1},
        {"moccasin", 0xffe4b5},
        {"navajowhite", 0xffdead},
        {"navy", 0x000080},
        {"oldlace", 0xfdf5e6},
        {"olive", 0x808000},
        {"olivedrab", 0x6b8e23},
        {"orange", 0xffa500},
        {"orangered", 0xff4500},
        {"orchid", 0xda70d6},
        {"palegoldenrod", 0xeee8aa},
        {"palegreen", 0x98fb98},
        {"paleturquoise", 0xafeeee},
        {"palevioletred", 0xdb7093},
        {"papayawhip", 0xffefd5},
        {"peachpuff", 0xffdab9},
        {"peru", 0xcd853f},
        {"pink", 0xffc0cb},
        {"plum", 0xdda0dd},
        {"powderblue", 0xb0e0e6},
        {"purple", 0x800080},
        {"red", 0xff0000},
        {"rosybrown", 0xbc8f8f},
        {"royalblue", 0x4169e1},
        {"saddlebrown", 0x8b4513},
        {"salmon", 0xfa8072},
        {"sandybrown", 0xf4a460},
        {"seagreen", 0x2e8b57},
        {"seashell", 0xfff5ee},
        {"sienna", 0xa0522d},
        {"silver", 0xc0c0c0},
        {"skyblue", 0x87ceeb},
        {"slateblue", 0x6a5acd},
        {"slategray", 0x708090},
        {"slategrey", 0x708090},
        {"snow", 0xfffafa},
        {"springgreen", 0x00ff7f},
        {"steelblue", 0x4682b4},
        {"tan", 0xd2b48c},
        {"teal", 0x008080},
        {"thistle", 0xd8bfd8},
        {"tomato", 0xff6347},
        {"turquoise", 0x40e0d0},
        {"violet", 0xee82ee},
        {"wheat", 0xf5deb3},
        {"white", 0xffffff},
        {"whitesmoke", 0xf5f5f5},
        {"yellow", 0xffff00},
        {"yellowgreen", 0x9acd32},
    };
    auto it = std::lower_bound(std::begin(names), std::end(names), name,
                               [](const auto& entry, std::string_view key) { return entry.first < key; });
    if (it != std::end(names) && it->first == name)
        return byteColor(int(it->second >> 16), int((it->second >> 8) & 0xff), int(it->second & 0xff));
    if (name == "transparent")
        return Color{0, 0, 0, 0};
    return std::nullopt;
}

// A number of a colour function's arguments, and whether it was written as a percentage.
struct ColorArgument {
    double number = 0;
    bool percent = false;
};

// The three or four comma-separated numbers of "name(…)" or "namea(…)"; the first may carry
// `firstUnit` ("deg" for a hue). None where the text is no such call.
std::optional<std::vector<ColorArgument>> colorArguments(std::string_view text, std::string_view name,
                                                         std::string_view firstUnit = {})
{
    const bool alpha = text.starts_with(name) && text.substr(name.size()).starts_with("a(");
    if ((!alpha && !(text.starts_with(name) && text.substr(name.size()).starts_with("("))) ||
        !text.ends_with(")"))
        return std::nullopt;
    text = text.substr(name.size() + (alpha ? 2 : 1));
    text.remove_suffix(1);
    std::vector<ColorArgument> arguments;
    while (!text.empty() && arguments.size() < 4) {
        size_t comma = std::min(text.find(','), text.size());
        std::string part = Foundation::trim(text.substr(0, comma));
        text.remove_prefix(std::min(comma + 1, text.size()));
        ColorArgument argument;
        argument.percent = !part.empty() && part.back() == '%';
        if (argument.percent)
            part.pop_back();
        else if (arguments.empty() && !firstUnit.empty() && part.ends_with(firstUnit))
            part.resize(part.size() - firstUnit.size());
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), argument.number);
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        arguments.push_back(argument);
    }
    if (arguments.size() < 3 || !text.empty())
        return std::nullopt;
    return arguments;
}

// "rgb(255, 0, 0)", "rgba(0,0,0,0.5)", components as numbers or percentages.
std::optional<Color> functionalColor(std::string_view text)
{
    auto arguments = colorArguments(text, "rgb");
    if (!arguments)
        return std::nullopt;
    double parts[4] = {0, 0, 0, 1};
    for (size_t index = 0; index < arguments->size(); ++index) {
        const ColorArgument& argument = (*arguments)[index];
        parts[index] = argument.percent ? argument.number * (index == 3 ? 1 : 255) / 100 : argument.number;
    }
    auto component = [](double value) { return std::clamp(value, 0.0, 255.0) / 255.0; };
    return Color{component(parts[0]), component(parts[1]), component(parts[2]),
                 std::clamp(parts[3], 0.0, 1.0)};
}

// "hsl(120, 100%, 50%)", "hsla(0, 50%, 50%, 0.5)": the hue in degrees (any number, "deg"
// allowed), saturation and lightness as percentages.
std::optional<Color> hslColor(std::string_view text)
{
    auto arguments = colorArguments(text, "hsl", "deg");
    if (!arguments)
        return std::nullopt;
    double parts[4] = {0, 0, 0, 1};
    for (size_t index = 0; index < arguments->size(); ++index) {
        const ColorArgument& argument = (*arguments)[index];
        // Saturation and lightness are percentages; the hue and alpha are numbers (alpha may be one).
        if ((index == 1 || index == 2) != argument.percent && !(index == 3 && argument.percent))
            return std::nullopt;
        parts[index] = argument.percent ? argument.number / 100 : argument.number;
    }
    double hue = std::fmod(parts[0], 360.0) / 360;
    if (hue < 0)
        hue += 1;
    double saturation = std::clamp(parts[1], 0.0, 1.0), lightness = std::clamp(parts[2], 0.0, 1.0);
    double high =
        lightness <= 0.5 ? lightness * (saturation + 1) : lightness + saturation - lightness * saturation;
    double low = lightness * 2 - high;
    auto channel = [&](double h) {
        h = h < 0 ? h + 1 : h > 1 ? h - 1 : h;
        if (h * 6 < 1)
            return low + (high - low) * h * 6;
        if (h * 2 < 1)
            return high;
        if (h * 3 < 2)
            return low + (high - low) * (2.0 / 3 - h) * 6;
        return low;
    };
    return Color{channel(hue + 1.0 / 3), channel(hue), channel(hue - 1.0 / 3),
                 std::clamp(parts[3], 0.0, 1.0)};
}

} // namespace

std::optional<Color> parseCssColor(std::string_view text)
{
    std::string value = Foundation::asciiLowercase(Foundation::trim(text));
    if (value.ends_with("!important"))
        value = Foundation::trim(value.substr(0, value.size() - 10));
    if (value.starts_with("#")) {
        // "#RGB" and "#RRGGBB".
        std::string_view digits = std::string_view(value).substr(1);
        return digits.size() == 8 ? std::nullopt : CoreGraphics::colorFromHex(digits);
    }
    if (auto color = functionalColor(value))
        return color;
    if (auto color = hslColor(value))
        return color;
    return namedColor(value);
}

} // namespace WebKit::detail
