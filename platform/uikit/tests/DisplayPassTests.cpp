#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// A view that sizes its subview in the layout pass, as containers do.
struct Sizing : View {
    std::shared_ptr<View> child;
    void layoutSubviews() override
    {
        if (child)
            child->setFrame({0, 0, bounds().size.width / 2, 10});
    }
};

} // namespace

TEST(DisplayPass, TheFirstChangeInATurnPostsOnePassPerWindowAndNoChangeNone)
{
    Testing::ManualClock clock;
    auto window = UIKitTesting::shownWindow();
    auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto other = std::make_shared<View>(Rect{0, 0, 10, 10});
    window->addSubview(view);
    view->addSubview(other);
    Testing::ManualClock::runMainPending();
    uint64_t passes = window->displayPassCount();

    struct Case {
        const char* name;
        std::function<void()> change;
        uint64_t passes;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0},
        {"content marked three times",
         [&] { view->setNeedsDisplay(), view->setNeedsDisplay(), other->setNeedsDisplay(); }, 1},
        {"a part marked",
         [&] {
             view->setNeedsDisplayInRect({0, 0, 5, 5});
         },
         1},
        {"moved and resized",
         [&] {
             view->setFrame({10, 10, 120, 80}), view->setCenter({60, 60});
         },
         1},
        {"scrolled (bounds origin)",
         [&] {
             view->setBounds({0, 30, 120, 80});
         },
         1},
        {"faded, recoloured and clipped",
         [&] {
             view->setAlpha(0.5), view->setBackgroundColor(Color::redColor()), view->setClipsToBounds(true);
         },
         1},
        {"the same values again",
         [&] {
             view->setFrame(view->frame());
             view->setBounds(view->bounds());
             view->setAlpha(0.5);
             view->setBackgroundColor(Color::redColor());
             view->setClipsToBounds(true);
             view->setHidden(false);
         },
         0},
        {"a subview brought to the front it is at", [&] { view->bringSubviewToFront(other); }, 0},
        {"a subview removed", [&] { other->removeFromSuperview(); }, 1},
        {"a subview added", [&] { view->addSubview(other); }, 1},
        {"hidden", [&] { view->setHidden(true); }, 1},
        {"moved while hidden",
         [&] {
             view->setFrame({0, 0, 50, 50});
         },
         0},
        {"shown", [&] { view->setHidden(false); }, 1},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(window->hasPendingDisplay(), c.passes > 0) << c.name;
        Testing::ManualClock::runMainPending();
        EXPECT_EQ(window->displayPassCount() - passes, c.passes) << c.name;
        EXPECT_FALSE(window->hasPendingDisplay()) << c.name;
        passes = window->displayPassCount();
    }

    // A view in no window asks no window.
    auto alone = std::make_shared<View>(Rect{0, 0, 10, 10});
    alone->setNeedsDisplay();
    alone->setFrame({5, 5, 10, 10});
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(window->displayPassCount(), passes);
}

TEST(DisplayPass, EachWindowRunsItsOwnPassAndWhatItsLayoutChangesIsPartOfIt)
{
    Testing::ManualClock clock;
    auto first = UIKitTesting::shownWindow();
    auto second = UIKitTesting::shownWindow({0, 240, 320, 240});
    auto container = std::make_shared<Sizing>();
    container->child = std::make_shared<View>();
    first->addSubview(container);
    container->addSubview(container->child);
    auto label = std::make_shared<View>(Rect{0, 0, 20, 20});
    second->addSubview(label);
    Testing::ManualClock::runMainPending();
    uint64_t firstPasses = first->displayPassCount(), secondPasses = second->displayPassCount();
    uint64_t all = Window::displayPassesRun();

    // Resizing the container lays out its child on the pass: one pass, not a second for the
    // child's new frame.
    container->setFrame({0, 0, 200, 100});
    label->setNeedsDisplay();
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(container->child->frame().size.width, 100);
    EXPECT_EQ(first->displayPassCount() - firstPasses, 1u);
    EXPECT_EQ(second->displayPassCount() - secondPasses, 1u);
    EXPECT_EQ(Window::displayPassesRun() - all, 2u);

    Testing::ManualClock::runMainPending();
    EXPECT_EQ(Window::displayPassesRun() - all, 2u) << "nothing changed since";
}
