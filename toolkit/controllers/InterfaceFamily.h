// What both device families' interfaces share: the root controller the application's window
// shows once setupAppearance has built it, the application's message box, and the catalogue
// screen at the root of the first tab (a CatalogueScreen), which the rest of the interface
// reaches through the family: revealed once the catalogue is in the store, asked to show the
// first unread server alert, and asked to open a show's page (a news item's). A family derives
// from it, builds its root controllers in setupAppearance, hands the root over with setRoot and
// answers its tab controller.
//
//     class DeviceFamily_iPad : public InterfaceFamily { void setupAppearance() override; ... };
//     DeviceFamily::current()->showArtworkInCatalogue(show);
//
// A first tab whose root screen is not a CatalogueScreen is a family built wrong: the catalogue
// operations raise (NSInternalInconsistencyException) rather than do nothing. Before the tabs
// exist they do nothing. Main-thread objects.
#pragma once

#include "app/DeviceFamily.h"

#include <memory>
#include <string>

class CatalogueScreen;

namespace UIKit {
class NavigationController;
class TabBarController;
class ViewController;
} // namespace UIKit

class InterfaceFamily : public DeviceFamily {
public:
    // A message box titled alertTitle() with the message and one cancel button, no delegate.
    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override;

    // None before setupAppearance.
    std::shared_ptr<UIKit::ViewController> rootViewController() const override { return m_root; }

    // The catalogue screen's view loaded and made fully opaque.
    void revealCatalogueScreen() override;
    // The catalogue screen, its view loaded, shows the first unread server alert.
    void showCurrentServerAlert() override;
    // The first tab back at its root without animation, the catalogue screen made fully
    // opaque and opening the show's page.
    void showArtworkInCatalogue(const std::shared_ptr<Artwork>& show) override;

    // The family's tab controller; none before it is made.
    virtual std::shared_ptr<UIKit::TabBarController> tabs() const = 0;

protected:
    void setRoot(std::shared_ptr<UIKit::ViewController> root) { m_root = std::move(root); }

private:
    // The first tab's navigation controller; none before the tabs exist.
    std::shared_ptr<UIKit::NavigationController> catalogueTab() const;
    // The root screen of the first tab as the catalogue, its view loaded; none before the tabs
    // exist; raises when that screen is not a catalogue screen.
    std::shared_ptr<CatalogueScreen> catalogueScreen() const;

    std::shared_ptr<UIKit::ViewController> m_root;
};
