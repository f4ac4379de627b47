// An ad without a view: openLink sends the user to the promoted item at once, loading the ad
// first when it has none. The ad stays, so every openLink opens it again and posts its
// impression again.
//
//     TambletAds::session()->openAdLinkWithDelegate(delegate);
//
// Main-thread object; made by the facade with the link's fetch URL. A load keeps the link alive
// until it answers.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletUnitHandlers.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class TambletAdRedirector;

class TambletAdLink : public Foundation::Named<TambletAdLink, "TambletAdLink"> {
public:
    using SuccessHandler = TambletSuccessHandler<TambletAdLink>;
    using FailureHandler = TambletFailureHandler<TambletAdLink>;

    static std::shared_ptr<TambletAdLink> initAdLinkWithFetchURL(std::optional<std::string> fetchURL);
    // Units are made with their fetch URL: nothing.
    static std::shared_ptr<TambletAdLink> init() { return nullptr; }

    // The link has no click handler.
    void loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure);
    void loadAd();
    void openLink();
    // Its ad has a click link.
    bool isLoaded() const;

    const std::optional<std::string>& fetchURL() const { return m_fetchURL; }
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    bool loading() const { return m_loading; }
    bool shouldOpen() const { return m_shouldOpen; }
    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    const std::shared_ptr<TambletAdRedirector>& store() const { return m_store; }

private:
    bool configureFromModel(const std::shared_ptr<TambletAdModel>& model);
    void notifyImpression();
    void openITunes();
    void linkOpened();
    void adLoaded(const SuccessHandler& onSuccess);
    void linkError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure);

    std::optional<std::string> m_fetchURL;
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    std::atomic<bool> m_loading = false;
    std::atomic<bool> m_shouldOpen = false;
    std::shared_ptr<TambletAdModel> m_model;
    std::shared_ptr<TambletAdRedirector> m_store;
    FailureHandler m_onFailureHandler;
};
