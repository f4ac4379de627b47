// The episode popup: the panel that opens over the whole screen when the user picks an episode
// in a show's episode grid. It shows the episode's number and title, an ad slot and the
// download-and-watch view, through which the user picks a voice-over and a quality and then
// downloads, streams, plays or deletes the file. While it is open it refreshes the episode's
// details from the server and then resolves the playable files on the video site (on an
// operation queue of its own), with a loading overlay over the controls meanwhile. One popup is
// up at a time: showing another closes the first at once.
//
//     EpisodePopupVC::showForEpisode(episode, [table] { table->reloadData(); });
//
// A details answer that arrives after the popup closed is still imported (the store stays
// current), but nothing of the closed popup is touched and no resolution is started; a
// resolution that finishes after the close only saves. A popup's closing steps run once, and
// they take away that popup alone, so a fade that ends after another popup is up leaves the new
// one alone.
//
// The nib is "EpisodePopupVC_iPad" on the tablet, "EpisodePopupVC_iPhone" otherwise. The popup
// is hosted in popupHostView(). Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/ads/AdsView.h"
#include "toolkit/popups/DownloadAndWatchView.h"
#include "toolkit/popups/DownloadAndWatchViewDelegate.h"
#include "toolkit/popups/UpdateView.h"

#include <functional>
#include <memory>

class Episode;

namespace Foundation {
class OperationQueue;
}

class EpisodePopupVC : public Foundation::Named<EpisodePopupVC, "EpisodePopupVC", UIKit::ViewController>,
                       public DownloadAndWatchViewDelegate {
public:
    using CloseHandler = std::function<void()>;

    // The popup's fades (in and out).
    static constexpr double fadeDuration = 0.3;

    // Made from the nib of the device family (tablet: interface idiom 1; anything else, the
    // phone's).
    EpisodePopupVC();

    // Closes the popup that is up (without the fade; its close handler runs), shows a new one
    // for the episode in popupHostView(), asks for the episode's details and fades in. The
    // answer is the popup shown.
    static std::shared_ptr<EpisodePopupVC> showForEpisode(const std::shared_ptr<Episode>& episode,
                                                          CloseHandler closeHandler);
    // Closes the popup that is up, if any, without the fade.
    static void hide();
    // The popup that is up, or nothing.
    static std::shared_ptr<EpisodePopupVC> currentPopup();
    // Where popups are shown: the view of the key window's root controller (the tablet's main
    // container, the phone's tab controller). Without one a popup still works, unseen.
    static std::shared_ptr<UIKit::View> popupHostView();

    // Closes this popup: runs the close handler, cancels the resolutions still waiting, takes
    // the view away and clears the current popup; after a 0.3 s fade when animated.
    void hidePopup(bool animated);
    // The close button (nib action "closeButtonClicked:").
    void closeButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    // A file was queued: the popup closes with the fade.
    void downloadDidStarted() override;

    // The steps of a popup's life: the details request, the resolution, the controls from the
    // stored voice-overs, and the fade in.
    void requestEpisodes();
    void updateEpisodeLanguages();
    void refreshLanguages();
    void showPopup();

    void viewDidLoad() override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    bool shouldAutorotate() const override;
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    std::shared_ptr<Foundation::OperationQueue> operationQueue() const { return m_operationQueue; }
    std::shared_ptr<Episode> viewedEpisode() const { return m_viewedEpisode; }
    void setViewedEpisode(std::shared_ptr<Episode> episode) { m_viewedEpisode = std::move(episode); }
    const CloseHandler& closeHandler() const { return m_closeHandler; }
    void setCloseHandler(CloseHandler handler) { m_closeHandler = std::move(handler); }
    // Whether the closing steps have run.
    bool isClosed() const { return m_closed; }

    // Outlets.
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<DownloadAndWatchView> downloadAndWatchView{this, "downloadAndWatchView"};
    Foundation::Outlet<UpdateView> updateView{this, "updateView"};
    Foundation::Outlet<AdsView> adsView{this, "adsView"};
    Foundation::Outlet<UIKit::View> mainContainerView{this, "mainContainerView"};
    Foundation::Outlet<UIKit::ImageView> vignetteImageView{this, "vignetteImageView"};

    // The nib bindings (outlets, the close action) and the presenter the episode grids open
    // popups through.
    static void registerNibBindings();

private:
    // The closing steps, once.
    void close();
    // The title line: "<number>. <title>", the localised "Episode" standing in for no title.
    void showTitle();

    std::shared_ptr<Foundation::OperationQueue> m_operationQueue;
    std::shared_ptr<Episode> m_viewedEpisode;
    CloseHandler m_closeHandler;
    bool m_closed = false;
};
