#include "platform/uikit/NibValue.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"

#include <climits>
#include <cmath>
#include <vector>

namespace UIKit::NibValue {

namespace {

// Exactly `count` finite numbers.
std::vector<double> numbers(const Foundation::Value& value, size_t count, std::string_view expectation)
{
    if (!value.isArray() || value.count() != count)
        invalid(expectation);
    std::vector<double> result;
    for (const Foundation::Value& item : value.array()) {
        if (!item.isNumber() || item.isBool() || !std::isfinite(item.doubleValue()))
            invalid(expectation);
        result.push_back(item.doubleValue());
    }
    return result;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> hexColor(std::string_view text)
{
    auto rgba =
        text.size() == 7 || text.size() == 9 ? CoreGraphics::colorFromHex(text.substr(1)) : std::nullopt;
    if (!rgba)
        return std::nullopt;
    return Color::colorWithRed(rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

} // namespace

void invalid(std::string_view expectation)
{
    Foundation::Exception::raise(Foundation::InvalidArgumentException, "expects " + std::string(expectation));
}

double number(const Foundation::Value& value)
{
    if (!value.isNumber() || value.isBool() || !std::isfinite(value.doubleValue()))
        invalid("a number");
    return value.doubleValue();
}

int integer(const Foundation::Value& value)
{
    bool fits = value.isInteger() && (value.isUnsignedInteger() ? value.unsignedLongLongValue() <= INT_MAX
                                                                : value.longLongValue() >= INT_MIN &&
                                                                      value.longLongValue() <= INT_MAX);
    if (!fits)
        invalid("an integer");
    return value.intValue();
}

bool boolean(const Foundation::Value& value)
{
    if (!value.isBool())
        invalid("true or false");
    return value.boolValue();
}

std::string string(const Foundation::Value& value)
{
    if (!value.isString())
        invalid("a string");
    return value.string();
}

Color color(const Foundation::Value& value)
{
    static constexpr std::pair<std::string_view, Color (*)()> names[] = {
        {"blackColor", &Color::blackColor},         {"darkGrayColor", &Color::darkGrayColor},
        {"lightGrayColor", &Color::lightGrayColor}, {"whiteColor", &Color::whiteColor},
        {"grayColor", &Color::grayColor},           {"redColor", &Color::redColor},
        {"greenColor", &Color::greenColor},         {"blueColor", &Color::blueColor},
        {"yellowColor", &Color::yellowColor},       {"orangeColor", &Color::orangeColor},
        {"clearColor", &Color::clearColor},
    };
    if (const std::string* text = value.asString()) {
        if (auto hex = hexColor(*text); hex && text->front() == '#')
            return *hex;
        for (const auto& [name, make] : names)
            if (*text == name)
                return make();
    }
    invalid("a colour: \"#RRGGBB\", \"#RRGGBBAA\" or a name such as \"whiteColor\"");
}

std::optional<Color> optionalColor(const Foundation::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    return color(value);
}

std::shared_ptr<Font> font(const Foundation::Value& value)
{
    constexpr std::string_view expectation = "a font: {\"name\": \"HelveticaNeue\", \"size\": 14}";
    const Foundation::Value& name = value["name"];
    const Foundation::Value& size = value["size"];
    bool known = value.isDictionary() && value.count() == (name.isNull() ? 1u : 2u);
    if (!known || (!name.isNull() && !name.isString()) || !size.isNumber() || size.isBool() ||
        !std::isfinite(size.doubleValue()) || size.doubleValue() <= 0)
        invalid(expectation);
    if (name.isNull())
        return Font::systemFontOfSize(size.doubleValue());
    auto font = Font::fontWithName(name.string(), size.doubleValue());
    if (!font)
        invalid("the name of a font the platform has, not \"" + name.string() + "\"");
    return font;
}

std::shared_ptr<Image> image(const Foundation::Value& value)
{
    if (value.isNull())
        return nullptr;
    std::string name = string(value);
    auto image = Image::imageNamed(name);
    if (!image)
        Foundation::log("Could not load the \"%@\" image referenced from a nib in the bundle with identifier "
                        "\"%@\"",
                        name, Foundation::Bundle::mainBundle()->bundleIdentifier());
    return image;
}

CoreGraphics::Point point(const Foundation::Value& value)
{
    auto n = numbers(value, 2, "a point: [x, y]");
    return {n[0], n[1]};
}

CoreGraphics::Size size(const Foundation::Value& value)
{
    auto n = numbers(value, 2, "a size: [width, height]");
    return {n[0], n[1]};
}

CoreGraphics::Rect rect(const Foundation::Value& value)
{
    auto n = numbers(value, 4, "a rectangle: [x, y, width, height]");
    return {n[0], n[1], n[2], n[3]};
}

CoreGraphics::EdgeInsets edgeInsets(const Foundation::Value& value)
{
    auto n = numbers(value, 4, "insets: [top, left, bottom, right]");
    return {n[0], n[1], n[2], n[3]};
}

CoreGraphics::TextAlignment textAlignment(const Foundation::Value& value)
{
    using enum CoreGraphics::TextAlignment;
    return named<CoreGraphics::TextAlignment>(value, {{"left", Left},
                                                      {"center", Center},
                                                      {"right", Right},
                                                      {"justified", Justified},
                                                      {"natural", Natural}});
}

} // namespace UIKit::NibValue
