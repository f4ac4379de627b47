// What the readers of list values (PaintValues, Gradients) read their components with: words,
// lengths with their units, colours, a function's arguments, lists split at their commas, and
// places in a box (<position>) with the text a computed style keeps of them.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssTokenizer.h"
#include "platform/webkit/detail/PaintValues.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit::detail {

using CssComponent = std::vector<CssToken>;
using CssComponents = std::vector<CssComponent>;

// A length as written, its unit kept (em and rem until the style computes them).
struct CssMeasure {
    double number = 0;
    CssValue::Kind unit = CssValue::Kind::Px; // Px, Percent, Em or Rem

    std::string text() const;
    // As the layout reads it back from a computed value (in px, where an em left uncomputed
    // counts the initial 16).
    CssLength length() const;
};

// A component that is one identifier, in lower case.
std::optional<std::string> identOf(const CssComponent& component);
bool isWord(const CssComponent& component, std::string_view word);
std::optional<CssMeasure> measureOf(const CssComponent& component, bool percent, bool negative);
// A colour, or the element's (currentcolor).
struct CssColorParts {
    CoreGraphics::Color color;
    bool current = false;
};
std::optional<CssColorParts> colorPartsOf(const CssComponent& component);

// The components split at their commas.
std::vector<CssComponents> splitAtCommas(const CssComponents& components);
// A function component's name in lower case, and its arguments split at its commas.
std::optional<std::string> functionName(const CssComponent& component);
std::vector<CssComponents> argumentsOf(const CssComponent& function);

// A <position> of one to four keywords and lengths.
struct CssPositionParts {
    CssMeasure x{50, CssValue::Kind::Percent}, y{50, CssValue::Kind::Percent};
    bool fromRight = false, fromBottom = false;

    // "50% 0px", or "right 10px top 0%" when an offset is from the right or bottom edge.
    std::string text() const;
    CssPosition position() const { return {x.length(), y.length(), fromRight, fromBottom}; }
};
std::optional<CssPositionParts> positionOf(const CssComponents& parts);

} // namespace WebKit::detail
