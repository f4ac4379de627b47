#include "toolkit/popover/APTouchableView.h"

#include "platform/uikit/Event.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

// A superview that counts the hit tests it is asked, and with which event.
struct CountingView : UIKit::View {
    using View::View;
    std::vector<const UIKit::Event*> asked;
    std::shared_ptr<UIKit::View> hitTest(Point point, const UIKit::Event* event) override
    {
        asked.push_back(event);
        return View::hitTest(point, event);
    }
};

} // namespace

TEST(TouchableView, TheCatcherLooksBelowItselfWithoutAskingItsSuperviewAgain)
{
    Testing::ManualClock clock;
    auto window = std::make_shared<UIKit::Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto keyView = std::make_shared<CountingView>(Rect{0, 0, 320, 480});
    window->addSubview(keyView);
    auto passthrough = std::make_shared<UIKit::View>(Rect{0, 0, 100, 100});
    auto other = std::make_shared<UIKit::View>(Rect{200, 0, 100, 100});
    auto catcher = std::make_shared<APTouchableView>(Rect{0, 0, 320, 480});
    auto above = std::make_shared<UIKit::View>(Rect{0, 300, 100, 100});
    keyView->addSubview(passthrough);
    keyView->addSubview(other);
    keyView->addSubview(catcher);
    keyView->addSubview(above);
    catcher->setPassthroughViews({passthrough});
    Testing::ManualClock::runMainPending();

    struct Case {
        Point at;
        std::shared_ptr<UIKit::View> expected;
    };
    const std::vector<Case> cases = {
        {{50, 50}, passthrough}, // a passthrough view below takes it
        {{250, 50}, catcher},    // a view below that is not one: the catcher
        {{150, 200}, catcher},   // only the key view below
        {{50, 350}, above},      // what lies above the catcher is found first
    };
    for (const auto& c : cases) {
        keyView->asked.clear();
        EXPECT_EQ(window->hitTest(c.at, nullptr), c.expected) << c.at.x << "," << c.at.y;
        EXPECT_EQ(keyView->asked, (std::vector<const UIKit::Event*>{nullptr}))
            << "the superview is asked once, by the window";
    }

    // Delivery passes the touches event down, and only that.
    auto touch = std::make_shared<UIKit::Touch>(window, Point{50, 50});
    auto event = std::make_shared<UIKit::Event>(UIKit::TouchSet{touch});
    keyView->asked.clear();
    window->sendEvent(event);
    EXPECT_EQ(touch->view(), passthrough);
    EXPECT_EQ(keyView->asked, (std::vector<const UIKit::Event*>{event.get()}));
}
