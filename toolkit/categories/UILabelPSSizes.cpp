#include "toolkit/categories/UILabelPSSizes.h"

namespace {

// The largest box the measurements allow.
constexpr float Unbounded = 9999;

CoreGraphics::Size measure(const UIKit::Label& label, float width)
{
    if (label.text().empty())
        return {};
    return UIKit::sizeWithFont(label.text(), *label.font(), {width, Unbounded}, label.lineBreakMode());
}

} // namespace

CoreGraphics::Size UILabelPSSizes::textSize(const UIKit::Label& label)
{
    return measure(label, Unbounded);
}

float UILabelPSSizes::textHeightConstrainedToWidth(float width, const UIKit::Label& label)
{
    return float(measure(label, width).height);
}
