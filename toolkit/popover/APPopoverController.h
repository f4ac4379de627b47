// A popover for both device families, made of plain views: the content controller's view in a
// framed container (APPopoverContainerView) with an arrow pointing at an anchor, laid with a
// transparent touch catcher (APTouchableView) over the whole key view, so that a touch
// anywhere outside the content dismisses it with a fade-out.
//
// The tablet's catalogue and show page show their lists in it with one of the application's
// backgrounds and an upward arrow:
//     auto popover = std::make_shared<APPopoverController>(list);
//     popover->setPopoverContentSize({320, 240});
//     popover->setPopoverBgImage("Popover_SortBg_iPad", {332, 289}, 0);
//     popover->presentPopoverFromRect(button->frame(), header, UIKit::PopoverArrowDirectionUp, true);
//
// Presenting animated fades the popover in over 0.3 s ("FadeIn"); it counts as visible, and
// takes outside touches, only once that is over. Dismissing animated fades it out ("FadeOut")
// and removes it at the end; the delegate hears of a dismissal only when an outside touch
// caused it. The content controller hears will/did appear and disappear around both.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/PopoverArrowDirection.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/popover/APPopoverContainerView.h"
#include "toolkit/popover/APPopoverContainerViewProperties.h"
#include "toolkit/popover/APPopoverControllerDelegate.h"
#include "toolkit/popover/APTouchableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class APPopoverController : public Foundation::Named<APPopoverController, "APPopoverController">,
                            public APTouchableViewDelegate {
public:
    static constexpr double FadeDuration = 0.3;

    // initWithContentViewController:. The touch catcher follows every change of the key
    // view's size.
    explicit APPopoverController(std::shared_ptr<UIKit::ViewController> contentViewController);
    // Dismisses without animation.
    ~APPopoverController() override;

    const std::shared_ptr<UIKit::ViewController>& contentViewController() const
    {
        return m_contentViewController;
    }
    // Also forgets the content size, so the new controller's own is taken.
    void setContentViewController(std::shared_ptr<UIKit::ViewController> controller);
    // The container while shown.
    const std::shared_ptr<APPopoverContainerView>& view() const { return m_view; }
    const std::shared_ptr<APTouchableView>& backgroundView() const { return m_backgroundView; }
    bool isPopoverVisible() const { return m_popoverVisible; }
    UIKit::PopoverArrowDirection popoverArrowDirection() const { return m_popoverArrowDirection; }
    std::shared_ptr<APPopoverControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<APPopoverControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    // Zero: the content controller's contentSizeForViewInPopover.
    CoreGraphics::Size popoverContentSize() const { return m_popoverContentSize; }
    void setPopoverContentSize(CoreGraphics::Size size) { m_popoverContentSize = size; }
    // None: the default set.
    const std::optional<APPopoverContainerViewProperties>& containerViewProperties() const
    {
        return m_containerViewProperties;
    }
    void setContainerViewProperties(std::optional<APPopoverContainerViewProperties> properties)
    {
        m_containerViewProperties = std::move(properties);
    }
    // Anything the caller keeps with the popover.
    const std::shared_ptr<Foundation::Object>& context() const { return m_context; }
    void setContext(std::shared_ptr<Foundation::Object> context) { m_context = std::move(context); }
    const std::vector<std::shared_ptr<UIKit::View>>& passthroughViews() const { return m_passthroughViews; }
    // Views that keep taking touches while the popover is shown.
    void setPassthroughViews(std::vector<std::shared_ptr<UIKit::View>> views);
    // A tag for the caller (the show page's season popover is 999).
    int identifier() const { return m_identifier; }
    void setIdentifier(int identifier) { m_identifier = identifier; }
    UIKit::ViewAutoresizing touchAutoresizingMask() const { return m_touchAutoresizingMask; }
    void setTouchAutoresizingMask(UIKit::ViewAutoresizing mask) { m_touchAutoresizingMask = mask; }
    void resetAutoresizingMaskForTouchableView() { m_touchAutoresizingMask = 0; }

    // The application's look: the background image of that size (capped at half of it) with
    // the application's up and down arrows, the up arrow moved sideways by the offset.
    void setPopoverBgImage(const std::string& imageName, CoreGraphics::Size imageSize, float arrowXOffset);

    // Shows the popover over the key view pointing at `rect` in `view`'s coordinates, any shown
    // one taken away first without animation.
    void presentPopoverFromRect(const CoreGraphics::Rect& rect, const std::shared_ptr<UIKit::View>& view,
                                UIKit::PopoverArrowDirection permittedArrowDirections, bool animated);
    // Pointing at the view that shows the item on its navigation bar.
    void presentPopoverFromBarButtonItem(const std::shared_ptr<UIKit::BarButtonItem>& item,
                                         UIKit::PopoverArrowDirection permittedArrowDirections,
                                         bool animated);
    // Places the shown popover again for another anchor.
    void repositionPopoverFromRect(const CoreGraphics::Rect& rect, const std::shared_ptr<UIKit::View>& view,
                                   UIKit::PopoverArrowDirection permittedArrowDirections);
    void dismissPopoverAnimated(bool animated) { dismissPopoverAnimated(animated, false); }
    // `userInitiated`: a touch outside asked, so the delegate is told at the fade-out's end.
    void dismissPopoverAnimated(bool animated, bool userInitiated);

    // The key window's first subview, or the key window when it has none.
    static std::shared_ptr<UIKit::View> keyView();
    // The view's own area when it is an APPopoverParentView, else the screen's application
    // frame in its coordinates.
    static CoreGraphics::Rect displayAreaForView(const std::shared_ptr<UIKit::View>& view);

    // A touch outside: dismisses with the fade-out while visible, if the delegate agrees.
    void viewWasTouched(const std::shared_ptr<APTouchableView>& view) override;

private:
    void animationDidStop(const std::string& animationID, const Foundation::Value& context,
                          const std::shared_ptr<APPopoverContainerView>& container);
    // Takes the container and the touch catcher away.
    void removeViews();
    void fade(const char* animationID, double alpha, Foundation::Value context);

    std::shared_ptr<UIKit::ViewController> m_contentViewController;
    std::shared_ptr<APPopoverContainerView> m_view;
    std::shared_ptr<APTouchableView> m_backgroundView;
    std::weak_ptr<APPopoverControllerDelegate> m_delegate;
    std::optional<APPopoverContainerViewProperties> m_containerViewProperties;
    std::shared_ptr<Foundation::Object> m_context;
    std::vector<std::shared_ptr<UIKit::View>> m_passthroughViews;
    CoreGraphics::Size m_popoverContentSize;
    UIKit::PopoverArrowDirection m_popoverArrowDirection = UIKit::PopoverArrowDirectionUnknown;
    UIKit::ViewAutoresizing m_touchAutoresizingMask = 63;
    int m_identifier = 0;
    bool m_popoverVisible = false;
};
