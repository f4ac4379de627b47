// The full-screen ad unit: loads one full-screen ad from its fetch link and shows it over the
// whole application in a screen of its own (TambletFullscreenViewController). The facade makes
// it with the session's full-screen link; showAd loads first when nothing is loaded, and shows
// as soon as the load succeeds. The unit's handlers and then its delegate hear of the ad's
// arrival, a failed load or show, its display, a click and a close.
//
//     auto ad = TambletAds::session()->fullscreen();
//     ad->setDelegate(delegate);
//     ad->showAd();
//
// A shown ad keeps its unit alive until it is dismissed; its show and click events join the
// unit's analytics group then, which reaches the SDK's collector when the unit goes. A dismissed
// web ad's screen is let go with its page: a later showAd loads a new ad (a dismissed picture
// ad shows again). Only one
// full-screen ad is on screen at a time: a show asked meanwhile is refused with a log line, and
// the delegate hears of no display. Main thread only.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletAnalyticsEventGroup.h"
#include "sdk/tamblet/TambletFullscreenViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TambletFullscreenAdFetcher;

class TambletFullscreen : public Foundation::Named<TambletFullscreen, "TambletFullscreen"> {
public:
    using SuccessHandler = std::function<void(const std::shared_ptr<TambletFullscreen>& fullscreen)>;
    using FailHandler = std::function<void(const std::shared_ptr<TambletFullscreen>& fullscreen,
                                           const Foundation::ErrorPtr& error)>;
    using ClickHandler = std::function<void()>;
    using CloseHandler = std::function<void()>;

    explicit TambletFullscreen(std::optional<std::string> fetchURL);
    // The designated constructor.
    static std::shared_ptr<TambletFullscreen> initFullscreenWithFetchURL(std::optional<std::string> fetchURL);
    // A unit needs its fetch link: logs the mistake and gives none.
    static std::shared_ptr<TambletFullscreen> init();

    // Loads unless an ad is loaded.
    void loadAd();
    void loadWithSuccessHandler(SuccessHandler onSuccess, FailHandler onFail);
    // Starts a load whatever the unit holds; any handler may be empty. A received ad replaces
    // the screen of an earlier one.
    void loadWithSuccessHandler(SuccessHandler onSuccess, FailHandler onFail, ClickHandler onClick,
                                CloseHandler onClose);
    // Shows the loaded ad now, or when the running load (or one started now) succeeds.
    void showAd();
    // Takes a shown ad off the screen (its handlers and events stay), or cancels a pending show.
    void hideAd();
    bool isLoaded() const { return m_viewController != nullptr; }
    void tellControllerToShow();

    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    // Interface-orientation numbers the screen may take; nothing: every one the device allows.
    const std::optional<Foundation::Array>& supportedInterfaceOrientations() const
    {
        return m_supportedInterfaceOrientations;
    }
    void setSupportedInterfaceOrientations(std::optional<Foundation::Array> orientations)
    {
        m_supportedInterfaceOrientations = std::move(orientations);
    }
    const std::shared_ptr<TambletFullscreenViewController>& viewController() const
    {
        return m_viewController;
    }
    const std::optional<std::string>& fetchURL() const { return m_fetchURL; }
    bool isLoading() const { return m_isLoading; }
    bool shouldShow() const { return m_shouldShow; }
    const std::shared_ptr<TambletAnalyticsEventGroupFullscreen>& analytics() const { return m_analytics; }

private:
    void addEvents(const TambletAdFetcher::Analytics& events);

    std::weak_ptr<TambletAdsDelegate> m_delegate;
    std::optional<Foundation::Array> m_supportedInterfaceOrientations;
    std::shared_ptr<TambletFullscreenViewController> m_viewController;
    std::optional<std::string> m_fetchURL;
    bool m_isLoading = false;
    bool m_shouldShow = false;
    std::shared_ptr<TambletAnalyticsEventGroupFullscreen> m_analytics;
    // The running load's fetcher, kept until it has answered.
    std::shared_ptr<TambletFullscreenAdFetcher> m_fetcher;
};
