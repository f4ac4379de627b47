#include "toolkit/cells/detail/EmptyResultLabel.h"

namespace Toolkit::detail {

bool isEmptyTable(UIKit::TableView& table)
{
    int sections = table.numberOfSections();
    return sections == 0 || (sections == 1 && table.numberOfRowsInSection(0) == 0);
}

std::shared_ptr<UIKit::Label> makeEmptyResultLabel(float width, float fontSize)
{
    auto label = std::make_shared<UIKit::Label>(CoreGraphics::Rect{0, 0, width, 200});
    label->setTextAlignment(UIKit::TextAlignment::Center);
    label->setTextColor(UIKit::Color::colorWithBytes(79, 79, 79));
    label->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", fontSize));
    label->setBackgroundColor(UIKit::Color::clearColor());
    return label;
}

} // namespace Toolkit::detail
