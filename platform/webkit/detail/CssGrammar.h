// Pieces of the value grammar that several properties read (CssProperties.cpp): a value's
// components (a token, or a function with its arguments), their text, lengths and colours, and a
// colour as getComputedStyle writes it.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssTokenizer.h"

#include <optional>
#include <string>
#include <vector>

namespace WebKit::detail {

// The value's tokens split into components; whitespace separates them and is dropped.
std::vector<std::vector<CssToken>> cssComponents(const std::vector<CssToken>& tokens);
// The tokens written back as CSS.
std::string cssText(const std::vector<CssToken>& tokens);
// A length (px and the absolute units as px, em, rem), a percentage where `percent`, 0 as a
// number; negative ones only where `negative`.
std::optional<CssValue> cssLength(const CssToken& token, bool percent, bool negative);
// A colour, or the currentcolor keyword.
std::optional<CssValue> cssColor(const std::vector<CssToken>& component);
// "rgb(255, 0, 0)", "rgba(0, 0, 0, 0.5)".
std::string cssColorText(const CoreGraphics::Color& color);

} // namespace WebKit::detail
