#include "BekloftScreen.h"

#include "sdk/bekloft/BKAppUpdater.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/ViewController.h"

namespace {

// A blank screen that turns with the device, so the alert can be seen in every orientation.
class BekloftBackdrop : public Foundation::Named<BekloftBackdrop, "BekloftBackdrop", UIKit::ViewController> {
public:
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return UIKit::InterfaceOrientationMaskAll;
    }
    void viewDidLoad() override
    {
        UIKit::ViewController::viewDidLoad();
        view()->setBackgroundColor(UIKit::Color::whiteColor());
    }
    void viewDidAppear(bool animated) override
    {
        UIKit::ViewController::viewDidAppear(animated);
        if (m_offered)
            return;
        m_offered = true;
        auto alert = BKAppUpdater::alertForOffer(Foundation::Dictionary{
            {"version", "2.1"},
            {"title", "Kelmora"},
            {"release_notes",
             "Faster catalogue updates, posters that load while you scroll, and fixes for the "
             "player's subtitles."},
            {"company_name", "Kelmora"},
            {"plist_url",
             "itms-services://?action=download-manifest&url=https://beta.kelmora.invalid/app.plist"},
            {"release_date", "2026-12-01"},
            {"size", "12.4 MB"}});
        alert->show();
    }

private:
    bool m_offered = false;
};

} // namespace

std::shared_ptr<UIKit::ViewController> BekloftScreen::makeRoot()
{
    return std::make_shared<BekloftBackdrop>();
}
