// The user interface that the application delegate builds at launch and changes as the hub:
// the black key window with the splash over it, the root controllers and four tabs of one
// device family (the tablet's side-menu container around its tab controller, or the phone's
// tab controller with its own bar), and what the hub's operations change on them: the queue
// and news badges, the catalogue-update panel, the side-menu highlight, the banner slot, the
// application-wide message box and the catalogue screen.
//
// Each device family implements this interface and registers a maker for itself; at launch
// the delegate makes the family the device asks for (interface idiom 1 is the tablet, any
// other answer the phone) and drives it through the launch steps in order:
//     makeWindow(); makeSplash(); ...shared models...; setupAppearance(); showWindow();
// A family that has not registered a maker runs headless on this base class, which shows
// nothing (every operation does nothing, as messages to absent controllers would).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

class AppInterface {
public:
    enum class Family { Tablet, Phone };
    using Maker = std::function<std::shared_ptr<AppInterface>()>;

    virtual ~AppInterface() = default;

    // The family's maker from now on (an empty one takes it back); any thread.
    static void setMaker(Family family, Maker maker);
    // A new interface of the family: its registered maker's, else the headless base class.
    static std::shared_ptr<AppInterface> make(Family family);

    // Launch, in this order. The key window: screen-sized, black background.
    virtual void makeWindow() {}
    // The splash screen controller, with the delegate as its splash delegate.
    virtual void makeSplash() {}
    // The family's root controllers and tabs (the tablet's tabs appear once its container's
    // view has loaded, through setupTabbarWithActiveIndex).
    virtual void setupAppearance() {}
    // Makes the window key and visible, puts the splash's view on top and starts it.
    virtual void showWindow() {}
    // The tablet's four tabs inside its container's details area, with that tab selected.
    virtual void setupTabbarWithActiveIndex(int index) {}

    // One alert with the title, the message and one cancel button, without a delegate.
    virtual void showAlert(const std::string& title, const std::string& message,
                           const std::string& cancelButtonTitle)
    {
    }
    virtual void setQueueBadgeCount(int count) {}
    virtual void setNewsBadgeCount(int count) {}
    virtual void activateMenuWithIndex(int index) {}
    // Selects the tab (0 to 3): the tablet's tab controller's selected index, the phone's own bar.
    virtual void selectTab(int index) {}
    virtual void showUpdateProgress(bool show, bool animated) {}
    virtual void resetUpdateProgress() {}
    virtual void updateProgress(float progress) {}
    // Takes the banner slot away (the tablet hides it, the phone removes its view tagged 911).
    virtual void removeAdSlot() {}
    // The first screen of the first tab: its view made fully opaque, and asked to show the
    // first unread server alert.
    virtual void revealCatalogueScreen() {}
    virtual void showCurrentServerAlert() {}
};
