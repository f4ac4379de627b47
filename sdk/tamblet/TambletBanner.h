// A banner the SDK shows in an overlay window of its own, without the application placing any
// view: it owns a banner view, and while shown a TambletViewController that puts it along the
// bottom of the interface. Its status: 0 not loaded, 1 loading, 2 loaded, 3 shown. showAd loads
// first when needed and shows when the ad arrives; hideAd (and its destruction) takes the window
// away, and its destruction ends a web ad's page for good. The caller's handlers run before the matching
// delegate call.
//
//     auto banner = TambletAds::session()->banner();
//     banner->setDelegate(delegate);
//     banner->showAd();
//
// Main thread only; made by the facade with the banner's fetch URL.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletUnitHandlers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TambletBannerView;
class TambletViewController;

class TambletBanner : public Foundation::Named<TambletBanner, "TambletBanner"> {
public:
    enum Status : int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, Shown = 3 };
    using SuccessHandler = TambletSuccessHandler<TambletBanner>;
    using FailureHandler = TambletFailureHandler<TambletBanner>;
    using ClickHandler = TambletClickHandler<TambletBanner>;

    static std::shared_ptr<TambletBanner> initBannerWithFetchURL(std::optional<std::string> fetchURL);
    // A windowed banner needs its fetch URL: nothing.
    static std::shared_ptr<TambletBanner> init() { return nullptr; }
    ~TambletBanner() override;

    // Only when not loaded; otherwise nothing, and the handlers are never called.
    void loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure, ClickHandler onClick);
    void loadAd() { loadWithSuccessHandler(nullptr, nullptr, nullptr); }
    void showAd();
    void hideAd();
    bool isLoaded() const { return m_status == Loaded; }

    // The rectangle in interface coordinates; null or empty: the default placement. A shown
    // banner's window moves at the next show or rotation.
    void setFrame(const CoreGraphics::Rect& frame);
    const CoreGraphics::Rect& frame() const { return m_frame; }
    // Interface orientation values (1 to 4); nothing: the family's defaults.
    const std::optional<std::vector<int>>& supportedInterfaceOrientations() const
    {
        return m_supportedInterfaceOrientations;
    }
    void setSupportedInterfaceOrientations(std::optional<std::vector<int>> orientations)
    {
        m_supportedInterfaceOrientations = std::move(orientations);
    }
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    const std::optional<std::string>& fetchURL() const { return m_fetchURL; }
    const std::shared_ptr<TambletBannerView>& view() const { return m_view; }
    const std::shared_ptr<TambletViewController>& controller() const { return m_controller; }
    int32_t status() const { return m_status; }
    bool shouldShow() const { return m_shouldShow; }

    void adLoaded(const SuccessHandler& onSuccess);
    void bannerError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure);
    void bannerClicked(const ClickHandler& onClick);
    void tambletAdDisplayed();

private:
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    CoreGraphics::Rect m_frame = CoreGraphics::Rect::null();
    std::optional<std::vector<int>> m_supportedInterfaceOrientations;
    std::optional<std::string> m_fetchURL;
    std::shared_ptr<TambletBannerView> m_view;
    std::shared_ptr<TambletViewController> m_controller;
    int32_t m_status = NotLoaded;
    bool m_shouldShow = false;
};
