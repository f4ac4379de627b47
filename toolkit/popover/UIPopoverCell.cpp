#include "toolkit/popover/UIPopoverCell.h"

#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"

std::shared_ptr<UIPopoverCell> UIPopoverCell::create(UIKit::TableViewCellStyle style,
                                                     std::string reuseIdentifier)
{
    auto cell = Foundation::Object::create<UIPopoverCell>(style, std::move(reuseIdentifier));
    // Any idiom but the phone's places the mark for the tablet's narrower lists.
    bool phone = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Phone;
    auto mark = std::make_shared<UIKit::ImageView>(CoreGraphics::Rect{phone ? 285.0 : 240.0, 14, 13, 14});
    mark->setImage(UIKit::Image::imageNamed("Popover_Blue_Checkmark"));
    cell->setCheckMarkImageView(mark);
    cell->addSubview(mark);
    return cell;
}

UIPopoverCell::UIPopoverCell(UIKit::TableViewCellStyle style, std::string reuseIdentifier)
    : Named(style, std::move(reuseIdentifier))
{
}
