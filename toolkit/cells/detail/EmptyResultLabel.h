// Internal to the toolkit: what the two empty-result tables share — the rule that says a table
// is empty and the grey bold label they show then.
#pragma once

#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"

#include <memory>

namespace Toolkit::detail {

// No section, or one section without a row (two empty sections are not empty).
bool isEmptyTable(UIKit::TableView& table);

// A clear label across the top 200 points of a table `width` wide: centred text in grey 79 of
// 255, "HelveticaNeue-Bold" at `fontSize`.
std::shared_ptr<UIKit::Label> makeEmptyResultLabel(float width, float fontSize);

} // namespace Toolkit::detail
