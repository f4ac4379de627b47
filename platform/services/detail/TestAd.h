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
