#include "platform/media/MoviePlayerViewController.h"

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

} // namespace MediaPlayer
