#include "toolkit/ArtworkHeaderViewController.h"

#include "platform/foundation/ThreadChecker.h"
#include "toolkit/UIViewPSSizes.h"

void ArtworkHeaderViewController::viewDidUnload()
{
    m_bannerImageView.reset();
    m_bannerContainerView.reset();
    m_descriptionTextView.reset();
    m_descriptionView.reset();
    m_activityIndicatorView.reset();
    m_titleLabel.reset();
    m_titleLabel2.reset();
    m_catsLabel.reset();
    m_catsLabel2.reset();
    m_detailsContainerView.reset();
    m_ribbonImageView.reset();
    m_latestEpisodeButtonLandscape.reset();
    m_latestEpisodeButtonPortrait.reset();
    m_selectorHeaderView.reset();
    m_selectorButton.reset();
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
