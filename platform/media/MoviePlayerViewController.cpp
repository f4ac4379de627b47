#include "platform/media/MoviePlayerViewController.h"

#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"

namespace MediaPlayer {

std::shared_ptr<MoviePlayerViewController>
MoviePlayerViewController::create(std::optional<Foundation::URL> contentURL)
{
    return std::make_shared<MoviePlayerViewController>(std::move(contentURL));
}

MoviePlayerViewController::MoviePlayerViewController(std::optional<Foundation::URL> contentURL)
    : m_moviePlayer(MoviePlayerController::create(std::move(contentURL)))
{
}

void MoviePlayerViewController::done()
{
    m_moviePlayer->userExited();
}

void MoviePlayerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(UIKit::Color::blackColor());
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
    button->setFrame({8, 8, 64, 32});
    button->setTitle("Done", UIKit::ControlStateNormal);
    button->setAccessibilityLabel("Done");
    button->addTarget(weakSelf<MoviePlayerViewController>(),
                      Runtime::actionOf<MoviePlayerViewController>(
                          [](MoviePlayerViewController& player, auto) { player.done(); }),
                      UIKit::ControlEventTouchUpInside);
    view()->addSubview(button);
}

} // namespace MediaPlayer
