// The phone's catalogue, the root screen of tab 0: the TV shows as a grid of posters (a
// TVShowSection_IPhone) in the plain table layout, with the search panel that rides up on the
// keyboard (the navigation bar's left button opens it), the filter screen behind the right
// button, the server-alert banner that slides down to the top of the screen's view (y 0) and a
// loading overlay for the first catalogue import.
//
// Made once at launch and kept for the whole run; the device family reaches it as the first
// tab's CatalogueScreen:
//     auto catalogue = std::make_shared<TVshowsViewController_iPhone>();
//     catalogue->showCurrentServerAlert();        // after the alerts model fetched alerts
//     catalogue->showArtwork(show);               // from a news row
//
// The right button pushes the filter screen (FilteViewController_Iphone) for the TV shows with
// this screen as its owner.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/TextFieldDelegate.h"
#include "screens/iphone/CommonTableVC_iPhone.h"
#include "screens/iphone/TVShowSection_IPhone.h"
#include "toolkit/controllers/CatalogueScreen.h"
#include "toolkit/controls/AlertsViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class Artwork;

class TVshowsViewController_iPhone
    : public Foundation::Named<TVshowsViewController_iPhone, "TVshowsViewController_iPhone",
                               CommonTableVC_iPhone>,
      public AlertsViewDelegate,
      public UIKit::TextFieldDelegate,
      public CatalogueScreen {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr double BannerShownY = 0;
    static constexpr double BannerWidth = 320;
    static constexpr double BannerDuration = 0.23;

    // initWithPlainStyle.
    TVshowsViewController_iPhone();
    ~TVshowsViewController_iPhone() override;

    const std::shared_ptr<TVShowSection_IPhone>& section() const { return m_TVShowSection; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Opens the show page of the show.
    void showArtwork(const std::shared_ptr<Artwork>& artwork) override;
    void showCurrentServerAlert() override;
    void showAlertView(bool show, bool animated);
    void leftBarButtonClicked();
    void rightBarButtonClicked();
    void keyBoardWillShow();
    void keyBoardWillHide();
    void searchTextChanged();
    void refreshFilter();
    void firstUpdateStarted();
    void firstUpdateFinished();

    void openAlertURL(const std::string& link) override;
    void closeAlertView() override;
    bool textFieldShouldClear(UIKit::TextField& textField) override;
    bool textFieldShouldReturn(UIKit::TextField& textField) override;

private:
    std::shared_ptr<TVShowSection_IPhone> m_TVShowSection;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
