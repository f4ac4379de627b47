#include "toolkit/categories/UIViewVelk.h"

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "toolkit/categories/UIViewFrameManipulations.h"
#include "toolkit/categories/UIViewPSSizes.h"

using UIKit::View;

void UIViewVelk::setFrameOrigin(View& view, CoreGraphics::Point origin)
{
    UIViewPSSizes::setOrigin(view, origin);
}

void UIViewVelk::setFrameTop(View& view, float top)
{
    UIViewFrameManipulations::setOriginYTo(view, top);
}

void UIViewVelk::setFrameLeft(View& view, float left)
{
    UIViewFrameManipulations::setOriginXTo(view, left);
}

void UIViewVelk::setFrameSize(View& view, CoreGraphics::Size size)
{
    UIViewPSSizes::setSize(view, size);
}

void UIViewVelk::positionBelowView(View& view, const std::shared_ptr<View>& other)
{
    setFrameTop(view, other ? UIViewPSSizes::bottom(*other) : 0);
}

std::shared_ptr<View> UIViewVelk::sharedHeaderViewForBackground(std::shared_ptr<UIKit::Image> background,
                                                                std::optional<std::string_view> text)
{
    if (!text || text->empty())
        return nullptr;
    auto header = std::make_shared<View>(CoreGraphics::Rect{0, 0, 320, 23});
    header->addSubview(std::make_shared<UIKit::ImageView>(std::move(background)));
    auto label = std::make_shared<UIKit::Label>(CoreGraphics::Rect{10, 0, 320 - 20, 23});
    label->setBackgroundColor(UIKit::Color::clearColor());
    label->setTextAlignment(UIKit::TextAlignment::Left);
    label->setTextColor(UIKit::Color::colorWithBytes(176, 206, 209));
    label->setFont(UIKit::Font::fontWithName("Baskerville", 18));
    label->setText(std::string(*text));
    header->addSubview(label);
    return header;
}
