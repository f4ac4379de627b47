// The screen of one full-screen ad: it lays the ad out over the whole screen in an overlay window
// of its own (TambletWindow) and brings it in and out with the ad's named animations. A native ad
// is one picture (type 1) or a portrait and a landscape picture that swap as the device turns
// (type 2), each with a 50-point close area in the top right corner; a web ad (type 3) is the
// ad's loaded web view, whose own links close ("#close", "cadrelle-skip") or click ("#click") it.
// A tap on the picture, a "#click" link, or a new window that a frame of the web ad opens on a
// touch of its own (what someone else's frame chose never loads in the ad) posts the click
// through TambletAdRedirector and the screen goes away once the click has opened its destination.
//
// At most one full-screen ad is on screen in the process (the session's showingFullscreenAd,
// cleared when the close animation ends). The screen gathers its show and click events while it
// is shown and hands them to the dismiss block when it is dismissed.
//
//     auto screen = TambletFullscreenViewController::initWithModel(model);
//     screen->setOnCloseHandler([] { ... });
//     if (screen->showWithDismissBlock([](const auto& events) { ... }))
//         ...; // shown
//
// Main thread only.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ViewController.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAnalyticsEvent.h"
#include "sdk/tamblet/TambletWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TambletAdRedirector;

class TambletFullscreenViewController
    : public Foundation::Named<TambletFullscreenViewController, "TambletFullscreenViewController",
                               UIKit::ViewController>,
      public UIKit::WebViewDelegate {
public:
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const Foundation::ErrorPtr& error)>;
    using Events = TambletAdFetcher::Analytics;
    using DismissBlock = std::function<void(const Events& events)>;

    // The layouts (adType).
    static constexpr int32_t TypeEmpty = 0;
    static constexpr int32_t TypeImage = 1;
    static constexpr int32_t TypePortraitAndLandscape = 2;
    static constexpr int32_t TypeWeb = 3;
    // The close area in the top right corner and the picture in it, in points.
    static constexpr double CloseAreaSize = 50;
    static constexpr double CloseAreaMargin = 10;
    static constexpr double CloseImageInset = 5;
    static constexpr double CloseImageSize = 40;
    // While shown, the ad's window takes the key back this often.
    static constexpr double RepeatingTimerInterval = 0.1;
    // The masks without a list of orientations: all four, and on the phone all but upside down.
    static constexpr UIKit::InterfaceOrientationMask AllOrientations = 30;
    static constexpr UIKit::InterfaceOrientationMask PhoneOrientations = 26;

    explicit TambletFullscreenViewController(std::shared_ptr<TambletAdModel> model);
    ~TambletFullscreenViewController() override;
    static std::shared_ptr<TambletFullscreenViewController>
    initWithModel(std::shared_ptr<TambletAdModel> model);

    // Keeps the model and sets adType from what it holds.
    void configureFromModel(std::shared_ptr<TambletAdModel> model);
    // The 50-point close area at 10 points from the top right corner, with the close picture in it.
    std::shared_ptr<UIKit::View> closeButtonViewWith(const std::shared_ptr<UIKit::Image>& image);
    // Shows the screen in its window and reports the impression. False, with nothing kept,
    // shown or counted, when another full-screen ad is on screen.
    bool showWithDismissBlock(DismissBlock dismissBlock);
    // Plays the close animation; at its end the window goes and the key window is back.
    void hide();
    // hide, then hands the gathered events to the dismiss block and drops the handlers; a web
    // ad's page ends for good (WebView::closePage).
    void dismiss();
    void notifyImpression();
    void releaseHandlers();
    // Posts the click and opens where it leads.
    void openITunes();
    void repeatingTimerSelector();
    // The error handler, then dismiss.
    void didFailWithError(const Foundation::ErrorPtr& error);
    // adClicked: and adCloseButtonClicked: (their sender is never read).
    void adClicked();
    void adCloseButtonClicked();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

    bool clicked() const { return m_clicked; }
    // Interface-orientation numbers; nothing allows all.
    const std::optional<Foundation::Array>& orientations() const { return m_orientations; }
    void setOrientations(std::optional<Foundation::Array> orientations)
    {
        m_orientations = std::move(orientations);
    }
    const Handler& onClickHandler() const { return m_onClickHandler; }
    void setOnClickHandler(Handler handler) { m_onClickHandler = std::move(handler); }
    const Handler& onCloseHandler() const { return m_onCloseHandler; }
    void setOnCloseHandler(Handler handler) { m_onCloseHandler = std::move(handler); }
    const ErrorHandler& onErrorHandler() const { return m_onErrorHandler; }
    void setOnErrorHandler(ErrorHandler handler) { m_onErrorHandler = std::move(handler); }

    int32_t adType() const { return m_adType; }
    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    const std::shared_ptr<TambletWindow>& adWindow() const { return m_adWindow; }
    const std::shared_ptr<UIKit::View>& adView() const { return m_adView; }
    const std::shared_ptr<UIKit::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<UIKit::ImageView>& landscapeImageView() const { return m_landscapeImageView; }
    const std::shared_ptr<UIKit::ImageView>& portraitImageView() const { return m_portraitImageView; }
    const std::shared_ptr<UIKit::View>& closeButtonView() const { return m_closeButtonView; }
    const std::shared_ptr<Foundation::Timer>& repeatingTimer() const { return m_repeatingTimer; }
    const std::shared_ptr<TambletAdRedirector>& store() const { return m_store; }
    const Events& statsEvents() const { return m_statsEvents; }
    const std::shared_ptr<TambletAnalyticsEventShow>& statsShow() const { return m_statsShow; }

private:
    // A tap on `view` sends `action` to this screen while it lives.
    void addTap(const std::shared_ptr<UIKit::View>& view, void (TambletFullscreenViewController::*action)());
    std::shared_ptr<UIKit::ImageView> imageViewWith(const std::shared_ptr<UIKit::Image>& image,
                                                    UIKit::ViewContentMode mode);
    void addEvents(const Events& events);
    // Shows the picture that suits the orientation (type 2).
    void showImageFor(UIKit::InterfaceOrientation orientation);

    bool m_clicked = false;
    std::optional<Foundation::Array> m_orientations;
    Handler m_onClickHandler;
    Handler m_onCloseHandler;
    ErrorHandler m_onErrorHandler;
    std::shared_ptr<TambletWindow> m_adWindow;
    int32_t m_adType = TypeEmpty;
    std::shared_ptr<TambletAdModel> m_model;
    std::shared_ptr<UIKit::View> m_adView;
    std::shared_ptr<UIKit::ImageView> m_backgroundImageView;
    std::shared_ptr<UIKit::ImageView> m_landscapeImageView;
    std::shared_ptr<UIKit::ImageView> m_portraitImageView;
    std::shared_ptr<UIKit::View> m_closeButtonView;
    std::shared_ptr<Foundation::Timer> m_repeatingTimer;
    std::shared_ptr<TambletAdRedirector> m_store;
    Events m_statsEvents;
    std::shared_ptr<TambletAnalyticsEventShow> m_statsShow;
    DismissBlock m_dismissBlock;
};
