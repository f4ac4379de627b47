// The phone's general web page screen: a web view with a "Back" button on the left of the
// navigation bar, which closes the screen however it was shown (a modal presentation is
// dismissed, a pushed screen popped). Its layout leaves the banner's 49 points below the web
// view; when the ads are removed the web view takes them.
//
//     auto page = std::make_shared<WebViewController_iPhone>();
//     navigation->pushViewController(page, true);
//     page->loadWebAddress(address);
//
// When its view loads, the process's web state is wiped (WebPages::clearWebState). The spinner
// follows the loads and a page that fails to load is told with the application's network-error
// alert (WebPageScreen). Its nib "WebViewController_iPhone" makes it the web view's delegate.
//
// Main-thread objects.
#pragma once

#include "toolkit/controllers/WebPageScreen.h"

#include <memory>
#include <string>

class WebViewController_iPhone
    : public Foundation::Named<WebViewController_iPhone, "WebViewController_iPhone", WebPageScreen> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    // What the web view grows by when the ads are removed: the banner's height.
    static constexpr float AdsFreeGrowth = 49;

    void viewDidLoad() override;
    // Loads the address into the web view (loading the view first).
    void loadWebAddress(const std::string& url);
    // The back button: dismisses a modal presentation and pops from the navigation stack, both
    // animated.
    void leftBarButtonClicked();

private:
};
