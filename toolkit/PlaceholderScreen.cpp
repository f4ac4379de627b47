#include "toolkit/PlaceholderScreen.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

std::shared_ptr<PlaceholderScreen> PlaceholderScreen::create(std::string title)
{
    auto screen = std::make_shared<PlaceholderScreen>();
    screen->setTitle(std::move(title));
    return screen;
}

void PlaceholderScreen::viewDidLoad()
{
    ViewControllerExtended::viewDidLoad();
    auto label = std::make_shared<UIKit::Label>(view()->bounds());
    label->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    label->setText(title());
    label->setTextAlignment(UIKit::TextAlignment::Center);
    label->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 18));
    label->setTextColor(UIKit::Color::colorWithWhite(0.55, 1));
    label->setBackgroundColor(UIKit::Color::clearColor());
    view()->addSubview(label);
}
