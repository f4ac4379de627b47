// The phone's problem report: the report page of the maker's server in a web view, titled
// "Report a problem", with a cancel image button on the left of the navigation bar. The show
// page sets webURL and presents it modally (inside a navigation controller); the cancel button
// dismisses it.
//
//     auto report = std::make_shared<ReportProblemViewController_iPhone>();
//     report->setWebURL(address);
//
// When its view loads, the process's web state is wiped (WebPages::clearWebState) before the page
// loads. The spinner follows the loads and a page that fails to load is told with the
// application's network-error alert (WebPageScreen). Its nib
// "ReportProblemViewController_iPhone" makes it the web view's delegate.
//
// Main-thread objects.
#pragma once

#include "toolkit/controllers/WebPageScreen.h"

#include <memory>
#include <string>

class ReportProblemViewController_iPhone
    : public Foundation::Named<ReportProblemViewController_iPhone, "ReportProblemViewController_iPhone",
                               WebPageScreen> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr const char* CancelButtonImage = "Popup_CancelButton_iPad";

    // The address to load when the view loads.
    const std::string& webURL() const { return m_webURL; }
    void setWebURL(std::string url) { m_webURL = std::move(url); }

    void viewDidLoad() override;
    // Loads the address into the web view.
    void loadWebProblemAddress(const std::string& url);
    // The cancel button: dismisses the modal presentation, animated.
    void leftBarButtonClicked();

private:
    std::string m_webURL;
};
