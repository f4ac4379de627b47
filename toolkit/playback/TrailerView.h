// A web view that plays a trailer from the public video site, with a spinner while the page
// loads (SpinnerWebViewDelegate). Given the address of the trailer's watch page, it embeds the player: on
// systems before 6 as an HTML page of its own with the address as the embed element's source, from 6 on as
// the site's embed page for the video identifier the address ends with. The address comes from outside data,
// so only http and https addresses are used, and the address is escaped wherever it goes (an attribute value,
// a path segment).
//
//     trailer->loadTrailerWithUrl("https://www.youtube.com/watch?v=abc123");
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/View.h"
#include "platform/webview/WebView.h"
#include "toolkit/activity/SpinnerWebViewDelegate.h"

#include <memory>
#include <string>
#include <string_view>

class TrailerView : public Foundation::Named<TrailerView, "TrailerView", UIKit::View>,
                    public SpinnerWebViewDelegate {
public:
    // The video site's watch-page prefix (up to the "v=" query key) and its embed page.
    static constexpr std::string_view watchPagePrefix = "https://www.youtube.com/watch?v=";
    static constexpr std::string_view embedPagePrefix = "https://www.youtube.com/embed/";

    TrailerView() = default;
    ~TrailerView() override;

    // The class and its outlets, for nibs; the toolkit's registerClasses calls it.
    static void registerNibBindings();

    std::shared_ptr<UIKit::WebView> trailerWebView() const { return m_trailerWebView.lock(); }
    // The web view's delegate becomes this view (so the nib's "trailerWebView" outlet is this
    // setter, registered with the class).
    void setTrailerWebView(std::weak_ptr<UIKit::WebView> webView);
    Foundation::Outlet<UIKit::ActivityIndicatorView> indicator{this, "indicator"};

    // Loads the player for the watch page at `url`; an address that is not http or https
    // loads nothing.
    void loadTrailerWithUrl(const std::string& url);

    // The page embedding `url` at the given size (systems before 6).
    static std::string embedPageHTML(std::string_view url, double width, double height);
    // The embed page of the video the watch-page address names (systems 6 and later).
    static std::string embedPageAddress(std::string_view url);

protected:
    std::shared_ptr<UIKit::ActivityIndicatorView> loadSpinner() const override { return indicator(); }
    // A trailer that cannot be had is passed over: its spinner keeps turning.
    bool tellsFailedLoads() const override { return false; }

private:
    std::weak_ptr<UIKit::WebView> m_trailerWebView;
};
