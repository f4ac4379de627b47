// A button titled "More Free Games" that the application places in its own interface: it loads
// one link ad, posts its impression once loaded and in a superview, and a tap sends the user
// through the click road to the promoted item, with a spinner while that happens; after a
// successful opening it loads the next ad.
//
// status: 0 idle, 1 loading, 2 loaded, 3 failed for good (loads do nothing, taps report the
// failure again). A tap while idle (before any load, or while an opening is under way) reports
// "Button status undefined" and leaves the button loadable.
//
//     auto button = TambletAds::session()->button();   // made and loading
//     button->setFrame({20, 20, 200, 44});
//     view->addSubview(button);
//
// Main-thread object; made by the facade with the link's fetch URL.
#pragma once

#include "platform/uikit/Button.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletUnitHandlers.h"

#include "sdk/tamblet/detail/TambletUnitSupport.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class TambletAdRedirector;

namespace UIKit {
class ActivityIndicatorView;
}

class TambletButton : public Foundation::Named<TambletButton, "TambletButton", UIKit::Button> {
public:
    using SuccessHandler = TambletSuccessHandler<TambletButton>;
    using FailureHandler = TambletFailureHandler<TambletButton>;
    using ClickHandler = TambletClickHandler<TambletButton>;

    static constexpr const char* Title = "More Free Games";
    static constexpr int StatusIdle = 0;
    static constexpr int StatusLoading = 1;
    static constexpr int StatusLoaded = 2;
    static constexpr int StatusFailed = 3;

    static std::shared_ptr<TambletButton> initButtonWithFetchURL(std::optional<std::string> fetchURL);
    // Units are made with their fetch URL: nothing.
    static std::shared_ptr<TambletButton> init() { return nullptr; }

    void loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure, ClickHandler onClick);
    void loadAd();

    const std::optional<std::string>& fetchURL() const { return m_fetchURL; }
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    int status() const { return m_status; }
    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    std::optional<std::string> impressionURL();
    void setImpressionURL(std::optional<std::string> url);
    const std::shared_ptr<TambletAdRedirector>& store() const { return m_store; }
    // Made, stopped and added on first use: a grey square of half the button's height at its
    // right end, centred vertically.
    const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner();

    // The tap recognizer's action.
    void adClicked();

    void willMoveToSuperview(const std::shared_ptr<UIKit::View>& newSuperview) override;

protected:
    void didCreate() override;

private:
    void configure();
    bool configureFromModel(const std::shared_ptr<TambletAdModel>& model);
    void notifyImpression();
    void notifyClick();
    void openITunes();
    void clickedUi();
    void unClickedUi();
    static std::shared_ptr<UIKit::Image> imageWithColor(const UIKit::Color& color);
    void adLoaded(const SuccessHandler& onSuccess);
    // Reports the error; the button is failed for good unless `keepStatus`.
    void buttonError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure,
                     bool keepStatus = false);
    void handlersRelease();

    std::optional<std::string> m_fetchURL;
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    std::atomic<int> m_status = StatusIdle;
    std::shared_ptr<TambletAdModel> m_model;
    TambletUnitSupport::PendingImpression m_impression;
    std::shared_ptr<TambletAdRedirector> m_store;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_spinner;
    ClickHandler m_onClickHandler;
    FailureHandler m_onFailureHandler;
};
