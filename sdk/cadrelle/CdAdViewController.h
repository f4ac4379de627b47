// The controller behind every CadrelleAd: it fixes the reload interval, builds the fixed part of
// the ad request address once (endpoint, path of the type, id, version, portal, targeting and
// sizes), runs the daily client handshake (the ids live on the shared pasteboard "cadrellePB",
// the time of the last handshake and the install marker on the application's own "%@.%@"), and
// starts the ad: a CdAdView inside the CadrelleAd for banners, text and rectangles, or in a
// window of its own above the application for a full-screen ad; where the iAd adapter is linked
// in (CdAdapterManager), a banner, a tablet's rectangle or a tablet's full-screen ad tries iAd
// first and shows the web ad once iAd fails. It hosts the in-app browser and
// the expanded view, gives the application's window back when they close, and is the hub through
// which every part of the kit reaches the application's delegate.
//
// Every value in the request address and the handshake body is percent-encoded (spaces removed
// first): ids come from the server's XML and from ad pages. The handshake's end starts the ad
// only when the check was asked to. The controller belongs to its CadrelleAd and goes with it;
// while a full-screen ad or the browser is in front it keeps its ad alive itself. Main-thread
// object, made by CadrelleAd.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdapterManagerDelegate.h"
#include "sdk/cadrelle/CdBrowserView.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class CdAdView;
class CdAdapterManager;

class CdAdViewController
    : public Foundation::Named<CdAdViewController, "CdAdViewController", UIKit::ViewController>,
      public CdBrowserViewDelegate,
      public CdAdapterManagerDelegate,
      public Foundation::URLConnectionDelegate {
public:
    // The handshake is due again this long after the last successful one.
    static constexpr double HandshakeInterval = 86400;
    static constexpr double HandshakeTimeout = 8;
    // What the handshake reply may be: a few ids and adapter switches.
    static constexpr uint64_t HandshakeBodyLimit = 64 * 1024;
    // The longest a handshake may take from its start to the end of the reply.
    static constexpr std::chrono::seconds HandshakeTimeLimit{20};

    CdAdViewController();
    ~CdAdViewController() override;

    // initWithAppId:withType:withRoot:withReload:withParams:
    void initWithAppId(const std::string& appId, CdAdType type, const std::shared_ptr<CadrelleAd>& root,
                       int reload, std::shared_ptr<Foundation::Dictionary> params);

    // The handshake check; starts the ad afterwards (initAd) only when `startAd`.
    void cpdRequest(bool startAd);
    // The start step.
    void initAd();
    // The full request address, or nothing when there is no fixed part.
    std::optional<std::string> getRequestUrl() const;
    CoreGraphics::Float getStatusBarHeight() const;

    void initExpandedAdView(const Foundation::URL& url, bool withAdButton);
    void closeExpandedAdView();
    void closeFullScreen();
    void returnInterstitialWindow();
    void returnUnderlyingWindow();
    // Opens the in-app browser (ignored while one is open).
    void showBrowser(const Foundation::URL& url);
    void cdBrowserViewDidFinish(CdBrowserView& browserView, bool dontRefresh) override;

    bool allowOrienationChange() const { return m_allowOrienationChange; }
    void setAllowOrienationChange(bool allow) { m_allowOrienationChange = allow; }
    const std::string& forceOrientation() const { return m_forceOrientation; }
    void setForceOrientation(std::string orientation) { m_forceOrientation = std::move(orientation); }
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    bool prefersStatusBarHidden() const { return true; }
    void loadView() override;

    // Accessors the ad view and the rich-media parts read.
    int cdReload() const { return m_cdReload; }
    CdAdType cdAdType() const { return m_cdAdType; }
    bool isAdapterEnabled() const { return m_isAdapterEnabled; }
    bool adapterAdFailed() const { return m_adapterAdFailed; }
    // A fallback banner is shown in place of the web ad.
    bool iAdBannerDisplays() const { return m_iAdBannerDisplays; }
    const std::shared_ptr<CdAdapterManager>& cdAdapterManager() const { return m_cdAdapterManager; }
    // The CadrelleAd (null once it has gone).
    std::shared_ptr<CadrelleAd> rootView() const { return m_rootView.lock(); }
    bool iPad() const { return m_iPad; }
    const std::string& cid() const { return m_cid; }
    void setCid(std::string cid) { m_cid = std::move(cid); }
    const std::string& cuid() const { return m_cuid; }
    const std::shared_ptr<UIKit::Pasteboard>& cdPasteboard() const { return m_cdPasteboard; }
    const std::shared_ptr<UIKit::Pasteboard>& appPasteboard() const { return m_appPasteboard; }
    double requiredWidth() const { return m_requiredWidth; }
    double requiredHeight() const { return m_requiredHeight; }
    int align() const { return m_align; }
    const std::string& baseUrl() const { return m_baseUrl; }
    const std::string& version() const { return m_version; }
    const std::string& portal() const { return m_portal; }
    const Foundation::Dictionary& adapters() const { return m_adapters; }
    const std::optional<Foundation::URL>& aUrl() const { return m_aUrl; }
    const std::shared_ptr<UIKit::Window>& cdWindow() const { return m_cdWindow; }
    const std::shared_ptr<CdAdView>& fsView() const { return m_fsView; }
    const std::shared_ptr<CdAdView>& cdExpanded() const { return m_cdExpanded; }
    const std::shared_ptr<CdBrowserView>& browserView() const { return m_browserView; }
    // The ad view inside the CadrelleAd (banners, text, rectangles), once made.
    std::shared_ptr<CdAdView> adView() const;
    // How often the start step has run.
    int startSteps() const { return m_startSteps; }
    // The handshake in flight, if any.
    const Foundation::URLConnectionPtr& handshake() const { return m_handshake; }

    // The fallback network's events (CdAdapterEvent) and its banner taking the web ad's place.
    void cdAdapterEvent(int event) override;
    void hideCadrelleAd() override;
    void showCadrelleAd() override;

    // Handshake connection.
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;

private:
    // Tests of the ad view set the fields the view reads without a handshake.
    friend struct CdAdViewControllerTestAccess;

    void openPasteboards();
    void buildBaseUrl(const std::shared_ptr<Foundation::Dictionary>& params);
    // The failure of a handshake: stored time "0", the fallback marked failed, the start step.
    void handshakeFailed();
    // The start step, counted, after a handshake check that was asked to start the ad.
    void startAd();

    std::optional<Foundation::URL> m_aUrl;
    std::string m_aid;
    int m_cdReload = 0;
    std::string m_baseUrl;
    std::weak_ptr<CadrelleAd> m_rootView;
    // The ad kept alive while a full-screen ad or the browser is in front.
    std::shared_ptr<CadrelleAd> m_heldRootView;
    std::weak_ptr<UIKit::Window> m_rootWindow;
    std::shared_ptr<UIKit::Window> m_cdWindow;
    CdAdType m_cdAdType = 0;
    bool m_iPad = false;
    bool m_isStatusHidden = false;
    std::shared_ptr<CdAdView> m_cdExpanded;
    std::shared_ptr<CdBrowserView> m_browserView;
    std::shared_ptr<CdAdView> m_fsView;
    double m_requiredWidth = 0;
    double m_requiredHeight = 0;
    std::shared_ptr<CdAdapterManager> m_cdAdapterManager;
    Foundation::Dictionary m_adapters;
    bool m_isAdapterEnabled = false;
    bool m_adapterAdFailed = false;
    std::string m_portal;
    std::string m_version;
    std::string m_cid;
    std::string m_cuid;
    std::shared_ptr<UIKit::Pasteboard> m_appPasteboard;
    std::shared_ptr<UIKit::Pasteboard> m_cdPasteboard;
    int m_align = 8;
    double m_iAdTimeInterval = 0;
    bool m_allowOrienationChange = true;
    bool m_iAdBannerDisplays = false;
    std::string m_forceOrientation = "none";
    std::string m_cpdDomainStr;
    std::string m_trackingDomainStr;
    bool m_firstTimeWithAdapter = false;

    // The handshake in flight.
    Foundation::URLConnectionPtr m_handshake;
    bool m_handshakeStartsAd = false;
    Foundation::Data m_httpResponseData;
    bool m_didFail = false;
    int m_startSteps = 0;
};
