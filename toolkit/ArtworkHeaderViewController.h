// The header of the tablet's show page: the show's banner picture (with its spinner), title,
// genres and description, a ribbon, the season selector button and two latest-episode season
// buttons, one placed for portrait and one for landscape. It is loaded from its own nib
// ("ArtworkHeaderViewController", found by its class name) and holds no data and makes no
// decisions: the show page fills the outlets, lays them out per orientation and puts the
// header's view over its episode grid; selectorHeaderView is the section header of that grid
// and the anchor of the season popover.
//
//     auto header = std::make_shared<ArtworkHeaderViewController>();
//     table->setTableHeaderView(header->view());
//     header->hideSelectorButton();
//     header->addLatestEpisodeButtonTarget(page, "seasonButtonClicked:");
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/ActivityIndicatorView.h"
#include "toolkit/SeasonSelectorButton.h"

#include <memory>
#include <string>

class ArtworkHeaderViewController
    : public Foundation::Named<ArtworkHeaderViewController, "ArtworkHeaderViewController",
                               UIKit::ViewController> {
public:
    using Named::Named;

    // Clears every outlet and the selector header view, then the superclass's behaviour.
    void viewDidUnload() override;

    // Both latest-episode buttons, portrait first, send the action on touch-up inside. Before
    // the view loads there are no buttons, and nothing is added.
    void addLatestEpisodeButtonTarget(std::weak_ptr<Foundation::Object> target, const std::string& action);
    void hideLatestEpisodeButton();
    void hideSelectorButton();
    // The title at its own x and width, from the top down the description view's height.
    void setupTitleForMusic();

    // The outlets, weak: the view holds them.
    std::shared_ptr<UIKit::Label> titleLabel() const { return m_titleLabel.lock(); }
    void setTitleLabel(std::weak_ptr<UIKit::Label> v) { m_titleLabel = std::move(v); }
    std::shared_ptr<ActivityIndicatorView> activityIndicatorView() const
    {
        return m_activityIndicatorView.lock();
    }
    void setActivityIndicatorView(std::weak_ptr<ActivityIndicatorView> v)
    {
        m_activityIndicatorView = std::move(v);
    }
    std::shared_ptr<UIKit::View> bannerContainerView() const { return m_bannerContainerView.lock(); }
    void setBannerContainerView(std::weak_ptr<UIKit::View> v) { m_bannerContainerView = std::move(v); }
    std::shared_ptr<UIKit::TextView> descriptionTextView() const { return m_descriptionTextView.lock(); }
    void setDescriptionTextView(std::weak_ptr<UIKit::TextView> v) { m_descriptionTextView = std::move(v); }
    std::shared_ptr<UIKit::Button> selectorButton() const { return m_selectorButton.lock(); }
    void setSelectorButton(std::weak_ptr<UIKit::Button> v) { m_selectorButton = std::move(v); }
    std::shared_ptr<UIKit::ImageView> ribbonImageView() const { return m_ribbonImageView.lock(); }
    void setRibbonImageView(std::weak_ptr<UIKit::ImageView> v) { m_ribbonImageView = std::move(v); }
    std::shared_ptr<UIKit::Label> catsLabel2() const { return m_catsLabel2.lock(); }
    void setCatsLabel2(std::weak_ptr<UIKit::Label> v) { m_catsLabel2 = std::move(v); }
    std::shared_ptr<UIKit::Label> titleLabel2() const { return m_titleLabel2.lock(); }
    void setTitleLabel2(std::weak_ptr<UIKit::Label> v) { m_titleLabel2 = std::move(v); }
    std::shared_ptr<SeasonSelectorButton> latestEpisodeButtonLandscape() const
    {
        return m_latestEpisodeButtonLandscape.lock();
    }
    void setLatestEpisodeButtonLandscape(std::weak_ptr<SeasonSelectorButton> v)
    {
        m_latestEpisodeButtonLandscape = std::move(v);
    }
    std::shared_ptr<UIKit::View> descriptionView() const { return m_descriptionView.lock(); }
    void setDescriptionView(std::weak_ptr<UIKit::View> v) { m_descriptionView = std::move(v); }
    std::shared_ptr<SeasonSelectorButton> latestEpisodeButtonPortrait() const
    {
        return m_latestEpisodeButtonPortrait.lock();
    }
    void setLatestEpisodeButtonPortrait(std::weak_ptr<SeasonSelectorButton> v)
    {
        m_latestEpisodeButtonPortrait = std::move(v);
    }
    std::shared_ptr<UIKit::Label> catsLabel() const { return m_catsLabel.lock(); }
    void setCatsLabel(std::weak_ptr<UIKit::Label> v) { m_catsLabel = std::move(v); }
    std::shared_ptr<UIKit::View> detailsContainerView() const { return m_detailsContainerView.lock(); }
    void setDetailsContainerView(std::weak_ptr<UIKit::View> v) { m_detailsContainerView = std::move(v); }
    std::shared_ptr<UIKit::ImageView> bannerImageView() const { return m_bannerImageView.lock(); }
    void setBannerImageView(std::weak_ptr<UIKit::ImageView> v) { m_bannerImageView = std::move(v); }

    // Held: it lives outside the header's view, in the page's table.
    const std::shared_ptr<UIKit::View>& selectorHeaderView() const { return m_selectorHeaderView; }
    void setSelectorHeaderView(std::shared_ptr<UIKit::View> view) { m_selectorHeaderView = std::move(view); }

private:
    std::weak_ptr<UIKit::Label> m_titleLabel;
    std::weak_ptr<ActivityIndicatorView> m_activityIndicatorView;
    std::weak_ptr<UIKit::View> m_bannerContainerView;
    std::weak_ptr<UIKit::TextView> m_descriptionTextView;
    std::weak_ptr<UIKit::Button> m_selectorButton;
    std::weak_ptr<UIKit::ImageView> m_ribbonImageView;
    std::weak_ptr<UIKit::Label> m_catsLabel2;
    std::weak_ptr<UIKit::Label> m_titleLabel2;
    std::weak_ptr<SeasonSelectorButton> m_latestEpisodeButtonLandscape;
    std::weak_ptr<UIKit::View> m_descriptionView;
    std::weak_ptr<SeasonSelectorButton> m_latestEpisodeButtonPortrait;
    std::weak_ptr<UIKit::Label> m_catsLabel;
    std::weak_ptr<UIKit::View> m_detailsContainerView;
    std::weak_ptr<UIKit::ImageView> m_bannerImageView;
    std::shared_ptr<UIKit::View> m_selectorHeaderView;
};
