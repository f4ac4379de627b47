#include "platform/media/MoviePlayerViewController.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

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
    auto player = m_moviePlayer->view();
    player->setFrame(view()->bounds());
    player->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    view()->addSubview(player);
}

} // namespace MediaPlayer
