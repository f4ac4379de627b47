// A system alert that asks the user whether to get the promoted item ("YES!" or "No"). showAd
// shows the loaded ad, or loads one and shows it when it arrives; every showing posts the ad's
// impression. "YES!" sends the user through the click road and makes the popup fetch a new ad at
// its next showAd; "No" keeps the ad for the next one.
//
//     TambletAds::session()->showPopup();
//
// Main-thread object; made by the facade with the popup's fetch URL. A load keeps the popup
// alive until it answers, and a shown alert until it is gone.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletUnitHandlers.h"

#include <memory>
#include <optional>
#include <string>

class TambletAdRedirector;

namespace UIKit {
class AlertView;
}

class TambletPopup : public Foundation::Named<TambletPopup, "TambletPopup">, public UIKit::AlertViewDelegate {
public:
    using SuccessHandler = TambletSuccessHandler<TambletPopup>;
    using FailureHandler = TambletFailureHandler<TambletPopup>;
    using ClickHandler = TambletClickHandler<TambletPopup>;

    static constexpr const char* DefaultMessage = "Download a FREE game!";
    static constexpr const char* YesTitle = "YES!";
    static constexpr const char* NoTitle = "No";

    static std::shared_ptr<TambletPopup> initPopupWithFetchURL(std::optional<std::string> fetchURL);
    // Units are made with their fetch URL: nothing.
    static std::shared_ptr<TambletPopup> init() { return nullptr; }

    void loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure, ClickHandler onClick);
    void loadAd();
    void showAd();
    // Its ad has a click link.
    bool isLoaded() const;

    const std::optional<std::string>& fetchURL() const { return m_fetchURL; }
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    bool loading() const { return m_loading; }
    bool shouldOpen() const { return m_shouldOpen; }
    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    const std::shared_ptr<UIKit::AlertView>& popup() const { return m_popup; }
    const std::shared_ptr<TambletAdRedirector>& store() const { return m_store; }

    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(UIKit::AlertView& alertView, int buttonIndex) override;

private:
    bool configureFromModel(const std::shared_ptr<TambletAdModel>& model);
    void notifyImpression(const std::optional<std::string>& url);
    void openITunes();
    void adClicked();
    void adClosed();
    void adLoaded(const SuccessHandler& onSuccess);
    void adError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure);
    void handlersRelease();

    std::optional<std::string> m_fetchURL;
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    bool m_loading = false;
    bool m_shouldOpen = false;
    std::shared_ptr<TambletAdModel> m_model;
    std::shared_ptr<UIKit::AlertView> m_popup;
    // The popup itself while its alert is up.
    std::shared_ptr<TambletPopup> m_keptWhileShown;
    std::shared_ptr<TambletAdRedirector> m_store;
    ClickHandler m_onClickHandler;
    FailureHandler m_onFailureHandler;
};
