#include "ScreenSupport.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

#include <algorithm>
#include <cstdio>

namespace ScreenSupport {

void tell(const char* sdk, const std::string& line)
{
    std::printf("kelmora: %s %s\n", sdk, line.c_str());
    std::fflush(stdout);
}

void StartingPlacement::updateADSforName(const std::optional<std::string>& name)
{
    AdPlacement::updateADSforName(name);
    if (m_settingsStored)
        m_settingsStored();
}

double addTitle(UIKit::View& view, const std::string& text, double y)
{
    auto title = std::make_shared<UIKit::Label>(CoreGraphics::Rect{0, y, view.bounds().size.width, 30});
    title->setText(text);
    title->setFont(UIKit::Font::boldSystemFontOfSize(20));
    title->setTextAlignment(CoreGraphics::TextAlignment::Center);
    title->setBackgroundColor(UIKit::Color::clearColor());
    view.addSubview(title);
    return y + 50;
}

Opening openScreen(UIKit::View& view, const std::string& title)
{
    view.setBackgroundColor(UIKit::Color::colorWithWhite(0.93, 1));
    bool tablet = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    return Opening{tablet, view.bounds().size.width, addTitle(view, title, 40)};
}

std::shared_ptr<UIKit::Button> makeButton(double width, double y, const std::string& title)
{
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
    double buttonWidth = std::min(320.0, width - 40);
    button->setFrame(CoreGraphics::Rect{(width - buttonWidth) / 2, y, buttonWidth, 44});
    button->setTitle(title, UIKit::ControlStateNormal);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumFontSize(12);
    button->titleLabel()->setTextAlignment(UIKit::TextAlignment::Center);
    button->setEnabled(false);
    return button;
}

void makeReady(UIKit::Button& button)
{
    button.setTitle(ReadyTitle, UIKit::ControlStateNormal);
    button.setEnabled(true);
}

} // namespace ScreenSupport
