// Measuring a label's text as it would be laid out (the category PSSizes of labels): in the
// label's font and line-break mode, within a box of 9999 points where no width is given. A
// label without text measures nothing.
//
//     float height = UILabelPSSizes::textHeightConstrainedToWidth(280, *descriptionLabel);
#pragma once

#include "platform/uikit/Label.h"

class UILabelPSSizes {
public:
    // The text's size within 9999 x 9999 points; the zero size without text.
    static CoreGraphics::Size textSize(const UIKit::Label& label);
    // The text's height within `width` and 9999 points of height; 0 without text.
    static float textHeightConstrainedToWidth(float width, const UIKit::Label& label);
};
