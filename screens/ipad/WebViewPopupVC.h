// The tablet's web page panel (the show page's problem report): a vignette over the whole root
// container with a panel holding a title bar, a close button and a web view, laid over
// everything the container shows. At most one is up at a time; showing another replaces it.
//
//     WebViewPopupVC::showWithTitle("Сообщить о проблеме", reportAddress);
//     WebViewPopupVC::hide();     // at once, without the fade
//
// When its view loads, the process's web state is wiped (WebPages::clearWebState): the shared URL
// cache is emptied and replaced by one that keeps nothing, and every cookie is deleted. The
// spinner follows the page loads and a page that fails to load is told with the application's
// network-error alert (WebPageScreen). Its nib "WebViewPopupVC" makes this screen the
// web view's delegate and binds the close button to cancelButtonClicked:.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "toolkit/controllers/WebPageScreen.h"

#include <memory>
#include <string>

class WebViewPopupVC : public Foundation::Named<WebViewPopupVC, "WebViewPopupVC", WebPageScreen> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr double FadeDuration = 0.3;

    // Hides the popup that is up at once, lays a new one over the root container's view, sized
    // to its bounds, titles it, loads the address and fades it in over 0.3 s.
    static std::shared_ptr<WebViewPopupVC> showWithTitle(const std::string& title, const std::string& url);
    // Takes the popup that is up away at once; nothing when none is.
    static void hide();
    // The popup that is up, if any.
    static std::shared_ptr<WebViewPopupVC> currentPopup();

    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<UIKit::ImageView> vignetteImageView{this, "vignetteImageView"};

    // Wipes the web state before anything loads.
    void viewDidLoad() override;

    // Fades the view in from alpha 0 over 0.3 s.
    void showPopup();
    // Fades the view out over 0.3 s (or at once), then takes it out of its superview and
    // forgets the popup.
    void hidePopup(bool animated);
    // Loads the address into the web view.
    void loadWebAddress(const std::string& url);
    // The close button: hidePopup animated.
    void cancelButtonClicked(const std::shared_ptr<Foundation::Object>& sender);

    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }
    bool shouldAutorotate() const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;
};
