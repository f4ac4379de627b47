// A controller of one screen's view. The view is made on first use (view()): loadView builds it
// (from the nib the controller was made with, or the nib named after its class when one exists,
// through the installed NibLoader; otherwise a plain view filling the application frame), and
// viewDidLoad follows. A nib the controller was made with (or the one named after its class)
// must load and set the controller's "view" outlet: otherwise loading raises
// NSInternalInconsistencyException naming the nib and the controller's class, as on the
// platform (a nib naming a class nobody registered, a nib that is missing or broken, no nib
// loader installed, a loader that answers nothing); never a plain view in its place. Views
// are never unloaded, so viewDidUnload is never called.
//
// Appearance callbacks come in will/did pairs through beginAppearanceTransition and
// endAppearanceTransition, which also keep a controller from hearing "will appear" twice: the
// window sends them to its root controller when it shows or hides, presentations to the
// presented and presenting controllers, and the containers (navigation, tabs) to their
// children. Rotation reaches the window's root controller and the ones presented over it
// (Window); each container forwards it to its children.
//
// Presenting a controller modally puts its view over the presenter's window (the presenter is
// the topmost ancestor of the controller asked, as on the platform), in this order:
//     presenting viewWillDisappear, presented viewWillAppear,
//     (after the transition, 0.3 s animated, on the clock; a later turn when not animated)
//     presenting viewDidDisappear, presented viewDidAppear, the completion.
// Dismissing reverses the roles and takes the view away when the transition ends. A form or
// page sheet on the tablet leaves its presenter visible, so the presenter hears nothing.
// Presenting over a controller that already presents one, or from one not in a window, is
// refused with the platform's warning in the log.
//
// Main-thread objects.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Foundation {
class Bundle;
class Dictionary;
} // namespace Foundation

namespace UIKit {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

using ModalPresentationStyle = int;
inline constexpr ModalPresentationStyle ModalPresentationStyleFullScreen = 0;
inline constexpr ModalPresentationStyle ModalPresentationStylePageSheet = 1;
inline constexpr ModalPresentationStyle ModalPresentationStyleFormSheet = 2;
inline constexpr ModalPresentationStyle ModalPresentationStyleCurrentContext = 3;

using ModalTransitionStyle = int;
inline constexpr ModalTransitionStyle ModalTransitionStyleCoverVertical = 0;
inline constexpr ModalTransitionStyle ModalTransitionStyleFlipHorizontal = 1;
inline constexpr ModalTransitionStyle ModalTransitionStyleCrossDissolve = 2;
inline constexpr ModalTransitionStyle ModalTransitionStylePartialCurl = 3;

class ViewController : public Foundation::Named<ViewController, "UIViewController", Responder> {
public:
    ViewController();
    // initWithNibName:bundle: (a null bundle is the main bundle).
    explicit ViewController(std::string nibName, std::shared_ptr<Foundation::Bundle> nibBundle = nullptr);
    ~ViewController() override;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return m_view != nullptr; }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    const std::string& nibName() const { return m_nibName; }
    const std::shared_ptr<Foundation::Bundle>& nibBundle() const { return m_nibBundle; }

    // Appearance.
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Sends viewWillAppear or viewWillDisappear unless the controller already is (or is
    // becoming) that; endAppearanceTransition sends the matching did call.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Where the controller stands between the will and did calls.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return m_appearance; }

    // The application's memory warning reaches every controller.
    virtual void didReceiveMemoryWarning() {}

    // Rotation. The defaults: portrait only (before system 6), every orientation on the
    // tablet and all but upside down on the phone (system 6 and later).
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    virtual bool shouldAutorotate() const { return true; }
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration)
    {
    }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation fromInterfaceOrientation) {}
    // The orientation of the window this controller's screen is shown in (the status bar's
    // when it is in none).
    InterfaceOrientation interfaceOrientation() const;

    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool wants) { m_wantsFullScreenLayout = wants; }
    CoreGraphics::Size contentSizeForViewInPopover() const { return m_contentSizeForViewInPopover; }
    void setContentSizeForViewInPopover(CoreGraphics::Size size) { m_contentSizeForViewInPopover = size; }
    const std::string& title() const { return m_title; }
    // Also the title of the navigation item and of the tab bar item.
    virtual void setTitle(std::string title);

    // Child controllers: adding one tells it willMoveToParentViewController (the caller then
    // sends didMove…); removing tells it didMoveToParentViewController(nullptr) (the caller
    // sent willMove… before).
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) {}

    // The nearest ancestor that is a navigation or tab controller.
    virtual std::shared_ptr<NavigationController> navigationController() const;
    virtual std::shared_ptr<TabBarController> tabBarController() const;
    // What a navigation bar shows for this controller, made on first use with its title.
    virtual std::shared_ptr<NavigationItem> navigationItem();
    // What a tab bar shows for this controller, made on first use with its title.
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item) { m_tabBarItem = std::move(item); }

    // What the view-tree dump says about this controller beside its view (the dump itself
    // writes its class, title and the controller it presents): an override adds its own
    // facts after its base class's, under the dump's keys where one fits:
    //     "navigationStack"  a navigation controller's controllers' class names, root first
    //     "selectedIndex"    a tab bar controller's selected tab
    virtual void describe(Foundation::Dictionary& facts) const {}

    // Modal presentation.
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_modalTransitionStyle = style; }
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses the controller this one (or its ancestor) presents, with whatever that one
    // presents in turn; a controller that presents nothing asks its presenter to dismiss it.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // Through the ancestors, as on the platform: a child answers what its container presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    // The movie player's own presentation (MediaPlayer::MoviePlayerViewController).
    void presentMoviePlayerViewControllerAnimated(std::shared_ptr<ViewController> moviePlayerViewController);
    void dismissMoviePlayerViewControllerAnimated();

    // The view's superview (for a root controller, its window).
    std::shared_ptr<Responder> nextResponder() const override;

protected:
    std::shared_ptr<Window> firstResponderWindow() const override;
    // The container seams: a navigation or tab controller answers itself.
    virtual std::shared_ptr<NavigationController> asNavigationController() { return nullptr; }
    virtual std::shared_ptr<TabBarController> asTabBarController() { return nullptr; }
    // Containers pass their appearance transitions on to the children they show: the began
    // hook runs after this controller's own will call, the ended one after its did call.
    virtual void appearanceTransitionBegan(bool isAppearing, bool animated) {}
    virtual void appearanceTransitionEnded() {}

private:
    friend class Window;

    // The rule of the running system version for turning to the orientation.
    bool allowsRotationTo(InterfaceOrientation orientation) const;
    // The controller that presents on behalf of this one: its topmost ancestor.
    std::shared_ptr<ViewController> presentationContext();
    // Runs `done` when a presentation transition ends.
    static void afterTransition(bool animated, std::function<void()> done);

    std::string m_nibName;
    std::shared_ptr<Foundation::Bundle> m_nibBundle;
    std::shared_ptr<View> m_view;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_wantsFullScreenLayout = false;
    CoreGraphics::Size m_contentSizeForViewInPopover{320, 1100};
    std::string m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    ModalPresentationStyle m_modalPresentationStyle = ModalPresentationStyleFullScreen;
    ModalTransitionStyle m_modalTransitionStyle = ModalTransitionStyleCoverVertical;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    // A presentation or dismissal from this controller is under way.
    bool m_transitioning = false;
};

} // namespace UIKit
