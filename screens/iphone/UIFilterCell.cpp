#include "screens/iphone/UIFilterCell.h"

#include "platform/uikit/Font.h"
#include "toolkit/categories/UIColorVelk.h"

std::shared_ptr<UIFilterCell> UIFilterCell::create(UIKit::TableViewCellStyle style,
                                                   std::string reuseIdentifier)
{
    auto cell = Foundation::Object::create<UIFilterCell>(style, std::move(reuseIdentifier));
    auto label = std::make_shared<UIKit::Label>(SelectionLabelFrame);
    label->setFont(UIKit::Font::fontWithName("HelveticaNeue", 17));
    if (auto blue = UIColorVelk::colorWithHexString("00a8e7"))
        label->setTextColor(*blue);
    label->setTextAlignment(UIKit::TextAlignment::Right);
    label->setBackgroundColor(UIKit::Color::clearColor());
    cell->setSelectionLabel(label);
    cell->addSubview(label);
    return cell;
}

UIFilterCell::UIFilterCell(UIKit::TableViewCellStyle style, std::string reuseIdentifier)
    : Named(style, std::move(reuseIdentifier))
{
}
