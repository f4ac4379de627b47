// The user interface of one device family as the application drives it: the tablet's
// side-menu container around its tab controller, or the phone's tab controller with its own
// bar, at the root of the black key window the application delegate makes, under the splash.
// The delegate builds it at launch; the models and screens then reach the current family for
// what only its root controllers can show: the application-wide message box, the queue and
// news badges, the catalogue-update panel, the side menu and the tabs, the banner slot and the
// catalogue screen.
//
// Each device family implements this interface and registers a maker for itself; at launch
// the delegate makes the family the device asks for (interface idiom 1 is the tablet, any
// other answer the phone), makes it the current one, has it build its root controllers
// (setupAppearance) and puts its rootViewController at the root of the window, beneath the
// splash: when the splash has faded out, the family's root is what the window shows.
// A family without a maker, and the current family before a launch (or a test) installs one,
// is this base class: headless (no root, so the black window shows), every operation does
// nothing, as messages to absent controllers would.
//
//     DeviceFamily::current()->updateQueueCount(count);
//
// Main thread only, except current, setCurrent, setMaker, make and alertTitle.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Artwork;

namespace UIKit {
class ViewController;
}

class DeviceFamily {
public:
    enum class Kind { Tablet, Phone };
    using Maker = std::function<std::shared_ptr<DeviceFamily>()>;

    virtual ~DeviceFamily() = default;

    // The installed family, or the headless one made on first use.
    static std::shared_ptr<DeviceFamily> current();
    static void setCurrent(std::shared_ptr<DeviceFamily> family);
    // The family's maker from now on (an empty one takes it back).
    static void setMaker(Kind kind, Maker maker);
    // A new interface of the family: its registered maker's, else the headless base class.
    static std::shared_ptr<DeviceFamily> make(Kind kind);
    // The title of the application's message box: the localised product word ("Келмора").
    static std::string alertTitle();

    // Launch: the family's root controllers and tabs (the tablet's tabs appear once its
    // container's view has loaded, through setupTabbarWithActiveIndex).
    virtual void setupAppearance() {}
    // The controller the window shows at its root once setupAppearance has run; none while
    // the family has no screens.
    virtual std::shared_ptr<UIKit::ViewController> rootViewController() const { return nullptr; }
    // The tablet's four tabs inside its container's details area, with that tab selected.
    virtual void setupTabbarWithActiveIndex(int index) {}

    // One message box titled alertTitle(), with the message and one cancel button, without a
    // delegate.
    virtual void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) {}
    // The badges of the queue and news tabs.
    virtual void updateQueueCount(int count) {}
    virtual void updateNewsCount(int count) {}
    // The tablet's side-menu highlight of a tab (0 to 3); nothing on the phone.
    virtual void selectMenuWithIndex(int index) {}
    // Selects a tab (0 to 3): the tablet's tab controller's selected index, the phone's own bar.
    virtual void selectTabWithIndex(int index) {}
    // The catalogue-update panel: shown or hidden, emptied, and filled to a fraction of 0 to 1.
    virtual void showUpdateProgresView(bool show, bool animated) {}
    virtual void resetUpdateProgressBar() {}
    virtual void updateProgress(float progress) {}
    // Takes the banner slot away (the tablet hides it, the phone removes its view tagged 911).
    virtual void removeAdSlot() {}
    // The first screen of the first tab, the catalogue: its view made fully opaque, asked to
    // show the first unread server alert, and (the first tab back at its root) asked to open a
    // show's page.
    virtual void revealCatalogueScreen() {}
    virtual void showCurrentServerAlert() {}
    virtual void showArtworkInCatalogue(const std::shared_ptr<Artwork>& show) {}
};
