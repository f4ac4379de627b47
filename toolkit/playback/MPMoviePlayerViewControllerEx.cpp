#include "toolkit/playback/MPMoviePlayerViewControllerEx.h"

std::shared_ptr<MPMoviePlayerViewControllerEx>
MPMoviePlayerViewControllerEx::create(std::optional<Foundation::URL> contentURL)
{
    return std::make_shared<MPMoviePlayerViewControllerEx>(std::move(contentURL));
}

bool MPMoviePlayerViewControllerEx::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return UIKit::isLandscape(orientation);
}

UIKit::InterfaceOrientationMask MPMoviePlayerViewControllerEx::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskLandscape;
}
