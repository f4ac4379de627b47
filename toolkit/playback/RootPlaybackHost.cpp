#include "toolkit/playback/RootPlaybackHost.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"

namespace Toolkit {

RootPlaybackHost::~RootPlaybackHost()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

bool RootPlaybackHost::isApplicationActive() const
{
    return UIKit::Application::sharedApplication()->applicationState() == UIKit::ApplicationState::Active;
}

void RootPlaybackHost::presentMoviePlayerViewController(
    const std::shared_ptr<MediaPlayer::MoviePlayerViewController>& controller, DeviceFamily::Kind)
{
    Foundation::checkMainThread();
    auto window = UIKit::Application::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!controller || !root)
        return;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    const Foundation::Value player(controller->moviePlayer());
    std::weak_ptr<MediaPlayer::MoviePlayerViewController> presented = controller;
    center.addObserver(this, MediaPlayer::MoviePlayerPlaybackDidFinishNotification, player,
                       [this, presented, player](const Foundation::Notification&) {
                           Foundation::NotificationCenter::defaultCenter().removeObserver(
                               this, MediaPlayer::MoviePlayerPlaybackDidFinishNotification, player);
                           if (auto leaving = presented.lock())
                               leaving->dismissMoviePlayerViewControllerAnimated();
                       });
    root->presentMoviePlayerViewControllerAnimated(controller);
}

} // namespace Toolkit
