// Reading a nib's property values: the setters a class registers for nibs (registerNibProperty)
// turn the JSON value they are given into the type their property takes with these functions.
// A value of the wrong shape raises NSInvalidArgumentException with what was expected; the nib
// turns that into an error naming the nib, the object and the key, so a setter never checks
// shapes itself:
//     UIKit::registerNibProperty<Label>("textColor", [](Label& label, const Foundation::Value& value) {
//         label.setTextColor(UIKit::NibValue::color(value));
//     });
#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/Color.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace UIKit {

class Font;
class Image;

namespace NibValue {

// Raises NSInvalidArgumentException "expects <expectation>".
[[noreturn]] void invalid(std::string_view expectation);

// A finite number.
double number(const Foundation::Value& value);
// An integer that fits an int.
int integer(const Foundation::Value& value);
bool boolean(const Foundation::Value& value);
std::string string(const Foundation::Value& value);
// "#RRGGBB", "#RRGGBBAA" or the name of one of the platform's colours ("whiteColor",
// "clearColor", ...).
Color color(const Foundation::Value& value);
// The same, or null for none.
std::optional<Color> optionalColor(const Foundation::Value& value);
// {"name": "HelveticaNeue-Bold", "size": 15}; without a name, the system font of the size.
std::shared_ptr<Font> font(const Foundation::Value& value);
// An image name (null: no image). A name the bundle has no image for gives no image and a
// line in the log, as the platform's nib loading does.
std::shared_ptr<Image> image(const Foundation::Value& value);
// [x, y], [width, height], [x, y, width, height], [top, left, bottom, right].
CoreGraphics::Point point(const Foundation::Value& value);
CoreGraphics::Size size(const Foundation::Value& value);
CoreGraphics::Rect rect(const Foundation::Value& value);
CoreGraphics::EdgeInsets edgeInsets(const Foundation::Value& value);
// "left", "center", "right", "justified" or "natural".
CoreGraphics::TextAlignment textAlignment(const Foundation::Value& value);

// An enumeration's constant by its name: named(value, {{"center", Center}, {"left", Left}}).
template <class E>
E named(const Foundation::Value& value, std::initializer_list<std::pair<std::string_view, E>> table)
{
    const std::string* text = value.asString();
    for (const auto& [name, constant] : table)
        if (text && *text == name)
            return constant;
    std::string expectation = "one of";
    for (const auto& entry : table)
        expectation += " \"" + std::string(entry.first) + "\"";
    invalid(expectation);
}

} // namespace NibValue

} // namespace UIKit
