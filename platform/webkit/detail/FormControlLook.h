// How the page draws its form controls: the look a laid-out control keeps (its kind, state
// and text), the sizes the layout gives controls, and the painting of one into its box.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/FormControls.h"

#include <string>

namespace CoreGraphics {
class Context;
}

namespace WebKit::detail {

constexpr CoreGraphics::Float kControlPadding = 3;   // between a field's frame and its text
constexpr CoreGraphics::Float kButtonPadding = 10;   // on each side of a button's label
constexpr CoreGraphics::Float kCheckSize = 14;       // a radio's circle, a checkbox's square
constexpr CoreGraphics::Float kSelectPadding = 4;    // before a select's text
constexpr CoreGraphics::Float kSelectArrowRoom = 22; // after it, for its arrow
constexpr int kDefaultTextFieldSize = 20;            // characters
constexpr int kDefaultTextAreaColumns = 20;
constexpr int kDefaultTextAreaRows = 2;

// What a control shows: its kind, whether it is checked, and its text (a field's value or,
// greyed, its placeholder; a button's label; a select's selected option).
struct ControlLook {
    FormControl kind = FormControl::None;
    bool checked = false;
    std::string text;
    bool placeholder = false;
};

// Controls write a little smaller than the page's text, as in a browser.
CoreGraphics::Font controlFont();

// Draws a control into its box (page coordinates).
void paintControl(CoreGraphics::Context& context, const CoreGraphics::Rect& box, const ControlLook& control);

} // namespace WebKit::detail
