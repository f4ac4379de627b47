// The publisher toolbar: a debugging screen a publisher opens from an ad's creative-information
// dialog. It downloads the vendor's toolbar script (a cached file), runs it in a web view of its
// own with the ad's HTML and ad unit ID ("DUDO_initializeToolbar"), lets the publisher sign in
// through a web page, and keeps the credentials the script hands back
// (HVXPublisherToolbarCredentials). A busy indicator shows until the script asks for its view
// or the sign-in page; "Done" at the bottom, or a failed script download, closes the screen.
//
// The script's page speaks through gmsg URLs: "loadAuthenticationUri" {"authenticationUri"},
// "showJavaScriptWebView", "storeCredentials" {any}, "clearCredentials", "log". Only the
// script's own page is heard: gmsg URLs from the sign-in page (a web site of anyone's) or from
// a frame inside the script's page are refused and do nothing. A sign-in page whose title
// begins with "Success" ends the sign-in: its title goes to "DUDO_decodeImpression".
//
//     auto toolbar = Foundation::Object::create<HVXPublisherToolbarController>(html, adUnitID);
//     toolbar->presentFromViewController(controller);
//
// Main-thread object.
#pragma once

#include "platform/webview/WebViewBridge.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/hvx/requests/HVXCachedFile.h"
#include "sdk/hvx/views/detail/HVXViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class ActivityIndicatorView;
class Toolbar;
class WebView;
} // namespace UIKit

class HVXPublisherToolbarCredentials;

class HVXPublisherToolbarController
    : public Foundation::Named<HVXPublisherToolbarController, "HVXPublisherToolbarController",
                               HVXViewController>,
      public UIKit::WebViewDelegate,
      public HVXCachedFileDelegate {
public:
    static constexpr const char* ScriptPath = "/toolbar/sdk-publisher-toolbar.js";
    static constexpr double ToolbarHeight = 30;

    // initWithAdContent:adUnitID:.
    HVXPublisherToolbarController(std::optional<std::string> adContent, std::optional<std::string> adUnitID);
    ~HVXPublisherToolbarController() override;

    std::shared_ptr<HVXPublisherToolbarCredentials> credentials() const { return m_credentials; }
    std::shared_ptr<UIKit::WebView> oauthWebView() const { return m_oauthWebView; }
    std::shared_ptr<UIKit::WebView> jsWebView() const { return m_jsWebView; }
    std::shared_ptr<UIKit::ActivityIndicatorView> spinnyWheel() const { return m_spinnyWheel; }
    std::shared_ptr<HVXCachedFile> helperJS() const { return m_helperJS; }
    const std::optional<std::string>& adUnitID() const { return m_adUnitID; }
    const std::optional<std::string>& adContent() const { return m_adContent; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;

    Foundation::ErrorPtr cachedFileShouldRedirectToURL(HVXCachedFile& file,
                                                       const Foundation::URL& url) override;
    void cachedFileDownloadDidEnd(HVXCachedFile& file) override;
    void cachedFileDownloadDidFail(HVXCachedFile& file, const Foundation::ErrorPtr& error) override;

    void configureWebView(const std::shared_ptr<UIKit::WebView>& webView);
    void configureSpinny();
    void createWebViewToolbar();
    void loadJavaScript();
    void launchToolbar();
    void loadAuthenticationUri(const std::string& address);
    void decodeImpression(const std::string& title);
    // Evaluates "NAME(ARGUMENT);" in the script's page (UIKit::WebViewBridge::answer); with
    // `wrappedAsString` the argument goes in as one script string literal, whatever characters
    // it holds, otherwise as the JSON text it is.
    void callJavaScriptMethod(const std::string& name, const std::optional<std::string>& argument,
                              bool wrappedAsString);

protected:
    void didCreate() override;

private:
    void handleMessage(const std::string& name, const Foundation::Dictionary& parameters);
    // Dismisses the screen now, or as soon as it is up.
    void closeScreen();

    std::shared_ptr<HVXPublisherToolbarCredentials> m_credentials;
    std::shared_ptr<UIKit::WebView> m_oauthWebView;
    std::shared_ptr<UIKit::WebView> m_jsWebView;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_spinnyWheel;
    std::shared_ptr<HVXCachedFile> m_helperJS;
    std::shared_ptr<UIKit::Toolbar> m_toolbar;
    std::optional<std::string> m_adUnitID;
    std::optional<std::string> m_adContent;
    // The script failed while the screen was still coming up: it closes once it is up.
    bool m_closeWhenShown = false;
    UIKit::WebViewBridge m_bridge;
};
