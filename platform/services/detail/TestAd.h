// The plain ad the iAd stand-in shows when a test lets the network deliver, and the screen of
// its action. The ad is a button filling its frame ("Test Advertisement" on a dark field);
// a tap runs the owner's handler, which asks its delegate whether the action may begin and
// then presents the action. The action is a full-screen controller presented over whatever
// the key window shows; its "Close" button dismisses it and, once it is gone, tells the owner
// that the action finished.
#pragma once

#include "platform/uikit/Button.h"
#include "platform/uikit/ViewController.h"

#include <functional>
#include <memory>

namespace iAd::detail {

inline constexpr const char* TestAdLabel = "Test Advertisement";
inline constexpr const char* CloseActionLabel = "Close";

// The ad's view, sized to `frame` and following its container's size.
std::shared_ptr<UIKit::Button> makeTestAdView(const CoreGraphics::Rect& frame, std::function<void()> onTap);

// The action of one ad: at most one at a time, begun only when the delegate allows it.
class AdAction {
public:
    bool inProgress() const { return *m_inProgress; }
    // Asks `shouldBegin`; when allowed, presents the action, and `finished` runs once the user
    // has closed it.
    void begin(const std::function<bool()>& shouldBegin, std::function<void()> finished);

private:
    // Shared with the presented action, which may outlive its ad.
    std::shared_ptr<bool> m_inProgress = std::make_shared<bool>(false);
};

class ActionViewController
    : public Foundation::Named<ActionViewController, "ADActionViewController", UIKit::ViewController> {
public:
    explicit ActionViewController(std::function<void()> onFinish) : m_onFinish(std::move(onFinish)) {}

    // Presents a new action over the key window's frontmost controller; nothing (and false)
    // when no window shows a controller.
    static bool present(std::function<void()> onFinish);

    // What the user's "Close" does.
    void close();
    void viewDidLoad() override;

private:
    std::function<void()> m_onFinish;
};

} // namespace iAd::detail
