#include "platform/webkit/detail/CssValues.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace WebKit::detail {

namespace {

using CoreGraphics::Color;

Color byteColor(int red, int green, int blue, double alpha = 1)
{
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

std::optional<Color> namedColor(std::string_view name)
{
    static const std::pair<std::string_view, unsigned> names[] = {
        {"black", 0x000000},   {"silver", 0xc0c0c0}, {"gray", 0x808080},    {"grey", 0x808080},
        {"white", 0xffffff},   {"maroon", 0x800000}, {"red", 0xff0000},     {"purple", 0x800080},
        {"fuchsia", 0xff00ff}, {"green", 0x008000},  {"lime", 0x00ff00},    {"olive", 0x808000},
        {"yellow", 0xffff00},  {"navy", 0x000080},   {"blue", 0x0000ff},    {"teal", 0x008080},
        {"aqua", 0x00ffff},    {"orange", 0xffa500}, {"magenta", 0xff00ff}, {"cyan", 0x00ffff},
    };
    for (auto [known, rgb] : names)
        if (known == name)
            return byteColor(int(rgb >> 16), int((rgb >> 8) & 0xff), int(rgb & 0xff));
    if (name == "transparent")
        return Color{0, 0, 0, 0};
    return std::nullopt;
}

// "rgb(255, 0, 0)", "rgba(0,0,0,0.5)", components as numbers or percentages.
std::optional<Color> functionalColor(std::string_view text)
{
    bool alpha = text.starts_with("rgba(");
    if (!alpha && !text.starts_with("rgb("))
        return std::nullopt;
    if (!text.ends_with(")"))
        return std::nullopt;
    text = text.substr(alpha ? 5 : 4);
    text.remove_suffix(1);
    double parts[4] = {0, 0, 0, 1};
    size_t count = 0;
    while (!text.empty() && count < 4) {
        size_t comma = std::min(text.find(','), text.size());
        std::string part = Foundation::trim(text.substr(0, comma));
        text.remove_prefix(std::min(comma + 1, text.size()));
        bool percent = !part.empty() && part.back() == '%';
        if (percent)
            part.pop_back();
        double value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        size_t index = count++;
        parts[index] = percent ? value * (index == 3 ? 1 : 255) / 100 : value;
    }
    if (count < 3 || !text.empty())
        return std::nullopt;
    auto component = [](double value) { return std::clamp(value, 0.0, 255.0) / 255.0; };
    return Color{component(parts[0]), component(parts[1]), component(parts[2]),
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
    return namedColor(value);
}

} // namespace WebKit::detail
