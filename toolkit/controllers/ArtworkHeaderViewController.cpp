#include "toolkit/controllers/ArtworkHeaderViewController.h"

#include "platform/foundation/ThreadChecker.h"
#include "toolkit/categories/UIViewPSSizes.h"

void ArtworkHeaderViewController::viewDidUnload()
{
    bannerImageView.reset();
    bannerContainerView.reset();
    descriptionTextView.reset();
    descriptionView.reset();
    activityIndicatorView.reset();
    titleLabel.reset();
    titleLabel2.reset();
    catsLabel.reset();
    catsLabel2.reset();
    detailsContainerView.reset();
    ribbonImageView.reset();
    latestEpisodeButtonLandscape.reset();
    latestEpisodeButtonPortrait.reset();
    selectorHeaderView.reset();
    selectorButton.reset();
    ViewController::viewDidUnload();
}

void ArtworkHeaderViewController::addLatestEpisodeButtonTarget(std::weak_ptr<Foundation::Object> target,
                                                               const std::string& action)
{
    Foundation::checkMainThread();
    for (const auto& button : {latestEpisodeButtonPortrait(), latestEpisodeButtonLandscape()})
        if (button)
            button->addTarget(target, action, UIKit::ControlEventTouchUpInside);
}

void ArtworkHeaderViewController::hideLatestEpisodeButton()
{
    for (const auto& button : {latestEpisodeButtonPortrait(), latestEpisodeButtonLandscape()})
        if (button)
            button->setHidden(true);
}

void ArtworkHeaderViewController::hideSelectorButton()
{
    if (auto button = selectorButton())
        button->setHidden(true);
}

void ArtworkHeaderViewController::setupTitleForMusic()
{
    auto title = titleLabel();
    if (!title)
        return;
    auto description = descriptionView();
    CoreGraphics::Rect frame = title->frame();
    title->setFrame({frame.origin.x, 0, frame.width(), description ? description->frame().height() : 0});
}
