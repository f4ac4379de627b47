#include "toolkit/categories/UIViewControllerAppearance.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/StringDrawing.h"

#include <algorithm>

namespace {

using UIKit::Button;
using UIKit::Color;
using Controller = UIViewControllerAppearance::Controller;
using ButtonPtr = UIViewControllerAppearance::ButtonPtr;

std::shared_ptr<UIKit::Font> titleFont()
{
    return UIKit::Font::fontWithName("HelveticaNeue-Bold", 12);
}

void setStretchableBackground(Button& button, const char* name, int leftCap)
{
    auto image = UIKit::Image::imageNamed(name);
    button.setBackgroundImage(image ? image->stretchableImageWithLeftCapWidth(leftCap, 0) : nullptr,
                              UIKit::ControlStateNormal);
}

// The dark-grey title embossed in light yellow.
void setSharedTitleLook(Button& button)
{
    button.setTitleColor(Color::colorWithBytes(45, 46, 48), UIKit::ControlStateNormal);
    Color shadow = Color::colorWithBytes(255, 249, 156, 0.96);
    button.setTitleShadowColor(shadow, UIKit::ControlStateNormal);
    button.setTitleShadowColor(shadow, UIKit::ControlStateHighlighted);
    button.titleLabel()->setShadowOffset({0, 1});
}

ButtonPtr titledButton(const Controller& controller, std::string title, const char* background, int leftCap,
                       const char* action)
{
    ButtonPtr button = UIViewControllerAppearance::barButtonWithTitle(std::move(title), nullptr, nullptr);
    setStretchableBackground(*button, background, leftCap);
    if (action)
        button->addTarget(controller, action, UIKit::ControlEventTouchUpInside);
    return button;
}

// The button in a 40-point-high holder of its width.
std::shared_ptr<UIKit::BarButtonItem> heldItem(const ButtonPtr& button, bool clearHolder)
{
    auto holder = std::make_shared<UIKit::View>(
        CoreGraphics::Rect{0, 0, button->frame().size.width, UIViewControllerAppearance::HolderHeight});
    if (clearHolder)
        holder->setBackgroundColor(Color::clearColor());
    holder->addSubview(button);
    return std::make_shared<UIKit::BarButtonItem>(holder);
}

ButtonPtr imageButton(const Controller& controller, std::shared_ptr<UIKit::Image> image,
                      std::shared_ptr<UIKit::Image> highlighted, const std::string& action)
{
    ButtonPtr button = UIViewControllerAppearance::barButtonWithTitle(std::nullopt, std::move(image),
                                                                      std::move(highlighted));
    button->addTarget(controller, action, UIKit::ControlEventTouchUpInside);
    return button;
}

} // namespace

ButtonPtr UIViewControllerAppearance::barButtonWithTitle(std::optional<std::string> title,
                                                         std::shared_ptr<UIKit::Image> image,
                                                         std::shared_ptr<UIKit::Image> bgImage)
{
    Foundation::checkMainThread();
    ButtonPtr button = Button::buttonWithType(UIKit::ButtonType::Custom);
    button->titleLabel()->setFont(titleFont());
    if (title) {
        button->setTitle(*title, UIKit::ControlStateNormal);
        // A title wider than the 120-point box measures as 120: one line, cut at the box.
        CoreGraphics::Float width =
            std::min<CoreGraphics::Float>(UIKit::sizeWithFont(*title, *titleFont()).width, 120);
        button->setFrame({0, 4, std::max<CoreGraphics::Float>(width + 16, 61), 34});
        button->setTitleEdgeInsets({0, 5, 0, 0});
    } else {
        CoreGraphics::Size size = image ? image->size() : CoreGraphics::Size{};
        button->setFrame({0, 4, size.width, size.height});
    }
    button->setImage(image, UIKit::ControlStateNormal);
    if (bgImage)
        button->setImage(bgImage, UIKit::ControlStateHighlighted);
    return button;
}

ButtonPtr UIViewControllerAppearance::backBarButtonWithTitle(const Controller& controller, std::string title)
{
    ButtonPtr button = titledButton(controller, std::move(title), "NavigationBar_BackButton", 15, nullptr);
    auto navigation = controller->navigationController();
    if (!navigation || navigation->viewControllers().size() == 1) {
        button->addTarget(controller, BackBarButtonClicked, UIKit::ControlEventTouchUpInside);
    } else {
        button->addTarget(
            navigation,
            Runtime::actionOf<UIKit::NavigationController>(
                [](UIKit::NavigationController& stack, auto) { stack.popViewControllerAnimated(true); }),
            UIKit::ControlEventTouchUpInside);
    }
    return button;
}

ButtonPtr UIViewControllerAppearance::rightBarButtonWithTitle(const Controller& controller, std::string title)
{
    return titledButton(controller, std::move(title), "Nav_Short_Button", 10, RightBarButtonClicked);
}

ButtonPtr UIViewControllerAppearance::leftBarButtonWithTitle(const Controller& controller, std::string title)
{
    return titledButton(controller, std::move(title), "Nav_ShortBack_Button", 15, LeftBarButtonClicked);
}

void UIViewControllerAppearance::setBackBarButtonItemWithTitle(const Controller& controller,
                                                               std::string title)
{
    ButtonPtr button = backBarButtonWithTitle(controller, std::move(title));
    button->setAdjustsImageWhenHighlighted(false);
    controller->navigationItem()->setLeftBarButtonItem(heldItem(button, false));
}

void UIViewControllerAppearance::setRightBarButtonItemWithTitle(const Controller& controller,
                                                                std::string title)
{
    ButtonPtr button = rightBarButtonWithTitle(controller, std::move(title));
    button->setTitleEdgeInsets({});
    setSharedTitleLook(*button);
    controller->navigationItem()->setRightBarButtonItem(heldItem(button, false));
}

void UIViewControllerAppearance::setLeftBarButtonItemWithTitle(const Controller& controller,
                                                               std::string title)
{
    ButtonPtr button = leftBarButtonWithTitle(controller, std::move(title));
    setSharedTitleLook(*button);
    controller->navigationItem()->setLeftBarButtonItem(heldItem(button, false));
}

void UIViewControllerAppearance::setLeftRoundedBarButtonItemWithTitle(const Controller& controller,
                                                                      std::string title)
{
    ButtonPtr button = leftBarButtonWithTitle(controller, std::move(title));
    setStretchableBackground(*button, "Nav_Short_Button", 10);
    button->setTitleEdgeInsets({0, 1, 0, 1});
    setSharedTitleLook(*button);
    controller->navigationItem()->setLeftBarButtonItem(heldItem(button, false));
}

void UIViewControllerAppearance::setLeftBarButtonItemWithImage(const Controller& controller,
                                                               std::shared_ptr<UIKit::Image> image,
                                                               std::shared_ptr<UIKit::Image> highlitedImage)
{
    ButtonPtr button =
        imageButton(controller, std::move(image), std::move(highlitedImage), LeftBarButtonClicked);
    button->setTag(LeftImageButtonTag);
    controller->navigationItem()->setLeftBarButtonItem(heldItem(button, true));
}

void UIViewControllerAppearance::setRightBarButtonItemWithImage(const Controller& controller,
                                                                std::shared_ptr<UIKit::Image> image,
                                                                std::shared_ptr<UIKit::Image> highlitedImage)
{
    ButtonPtr button =
        imageButton(controller, std::move(image), std::move(highlitedImage), RightBarButtonClicked);
    controller->navigationItem()->setRightBarButtonItem(heldItem(button, true));
}

void UIViewControllerAppearance::setRightButtonsWithImages(
    const Controller& controller, const std::vector<std::shared_ptr<UIKit::Image>>& images,
    const std::vector<std::string>& selectors)
{
    if (images.size() != selectors.size())
        return;
    auto holder = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 0, HolderHeight});
    holder->setBackgroundColor(Color::clearColor());
    for (size_t i = 0; i < images.size(); ++i) {
        ButtonPtr button = imageButton(controller, images[i], nullptr, selectors[i]);
        CoreGraphics::Rect frame = button->frame();
        frame.origin.x = holder->frame().size.width;
        button->setFrame(frame);
        holder->addSubview(button);
        CoreGraphics::Rect grown = holder->frame();
        grown.size.width += frame.size.width + (i + 1 < images.size() ? 3 : 0);
        holder->setFrame(grown);
    }
    controller->navigationItem()->setRightBarButtonItem(std::make_shared<UIKit::BarButtonItem>(holder));
}

void UIViewControllerAppearance::removeLeftBarButtonItemAnimated(const Controller& controller, bool animated)
{
    auto item = controller->navigationItem();
    if (!animated) {
        item->setLeftBarButtonItem(nullptr);
        return;
    }
    std::shared_ptr<UIKit::View> faded;
    if (item->leftBarButtonItem() && item->leftBarButtonItem()->customView())
        faded = item->leftBarButtonItem()->customView()->viewWithTag(LeftImageButtonTag);
    std::weak_ptr<UIKit::NavigationItem> weakItem = item;
    UIKit::View::animateWithDuration(
        RemoveDuration, 0, 0,
        [faded] {
            if (faded)
                faded->setAlpha(0);
        },
        [weakItem](bool) {
            if (auto owner = weakItem.lock())
                owner->setLeftBarButtonItem(nullptr);
        });
}

void UIViewControllerAppearance::removeRightBarButtonItemAnimated(const Controller& controller, bool)
{
    controller->navigationItem()->setRightBarButtonItem(nullptr);
}
