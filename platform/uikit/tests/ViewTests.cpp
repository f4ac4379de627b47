#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"

#include "RectChecks.h"
#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;

TEST(View, HitTestingSkipsViewsThatTakeNoTouches)
{
    struct Case {
        const char* name;
        std::function<void(View& front, View& child)> change;
        Point probe;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"plain", [](View&, View&) {}, {50, 50}, "front"},
        {"hidden", [](View& f, View&) { f.setHidden(true); }, {50, 50}, "back"},
        {"nearly transparent", [](View& f, View&) { f.setAlpha(0.009); }, {50, 50}, "back"},
        {"faint but visible", [](View& f, View&) { f.setAlpha(0.01); }, {50, 50}, "front"},
        {"interaction off passes through",
         [](View& f, View&) { f.setUserInteractionEnabled(false); },
         {50, 50},
         "back"},
        {"inside the child", [](View&, View&) {}, {15, 15}, "child"},
        {"child outside its parent's bounds", [](View&, View&) {}, {130, 15}, "back"},
        {"child outside, parent not clipping either",
         [](View& f, View&) { f.setClipsToBounds(false); },
         {130, 15},
         "back"},
    };
    for (const auto& c : cases) {
        auto window = UIKitTesting::shownWindow();
        auto back = std::make_shared<View>(Rect{0, 0, 320, 480});
        auto front = std::make_shared<View>(Rect{10, 10, 100, 100});
        // One child inside the front view, one hanging out of it to the right.
        auto child = std::make_shared<View>(Rect{0, 0, 20, 20});
        auto outside = std::make_shared<View>(Rect{110, 0, 40, 40});
        window->addSubview(back);
        window->addSubview(front);
        front->addSubview(child);
        front->addSubview(outside);
        c.change(*front, *child);

        auto hit = window->hitTest(c.probe, nullptr);
        std::string name = hit == front ? "front" : hit == back ? "back" : hit == child ? "child" : "other";
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

TEST(View, AutoresizingFollowsTheMasksWhenTheSuperviewsSizeChanges)
{
    struct Case {
        ViewAutoresizing mask;
        Rect expected;
    };
    // A 50 x 50 child 25 points in from every edge of a 100 x 100 superview that grows to 200 x 150.
    const std::vector<Case> cases = {
        {ViewAutoresizingNone, {25, 25, 50, 50}},
        {ViewAutoresizingFlexibleWidth, {25, 25, 150, 50}},
        {ViewAutoresizingFlexibleLeftMargin, {125, 25, 50, 50}},
        {ViewAutoresizingFlexibleRightMargin | ViewAutoresizingFlexibleBottomMargin, {25, 25, 50, 50}},
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin, {75, 25, 50, 50}},
        {ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleWidth |
             ViewAutoresizingFlexibleRightMargin,
         {50, 25, 100, 50}},
        {ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleHeight,
         {25, 25 + 50.0 / 3, 50, 50 + 100.0 / 3}},
        {ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight, {25, 25, 150, 100}},
    };
    for (const auto& c : cases) {
        auto superview = std::make_shared<View>(Rect{0, 0, 100, 100});
        auto child = std::make_shared<View>(Rect{25, 25, 50, 50});
        child->setAutoresizingMask(c.mask);
        superview->addSubview(child);
        superview->setFrame({0, 0, 200, 150});
        UIKitTesting::expectRect(child->frame(), c.expected, "mask " + std::to_string(c.mask));
    }

    // A superview that does not autoresize leaves its subviews alone; bounds changes count too.
    auto superview = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto child = std::make_shared<View>(Rect{25, 25, 50, 50});
    child->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    superview->addSubview(child);
    superview->setAutoresizesSubviews(false);
    superview->setFrame({0, 0, 200, 100});
    UIKitTesting::expectRect(child->frame(), {25, 25, 50, 50}, "not autoresizing");
    superview->setAutoresizesSubviews(true);
    superview->setBounds({0, 0, 300, 100});
    UIKitTesting::expectRect(child->frame(), {25, 25, 150, 50}, "bounds change");
}

TEST(View, FrameIsDerivedFromCentreBoundsAndTransform)
{
    auto view = std::make_shared<View>(Rect{100, 100, 200, 100});
    view->setTransform(transformForOrientation(InterfaceOrientationLandscapeRight));
    UIKitTesting::expectRect(view->frame(), {150, 50, 100, 200}, "turned frame");
    UIKitTesting::expectRect(view->bounds(), {0, 0, 200, 100}, "bounds keep their size");
    EXPECT_EQ(view->center(), (Point{200, 150}));

    // Setting the frame of a turned view sizes its bounds so that, turned, they fill it.
    view->setFrame({0, 0, 300, 400});
    UIKitTesting::expectRect(view->bounds(), {0, 0, 400, 300}, "bounds from a turned frame");
    EXPECT_EQ(view->center(), (Point{150, 200}));

    view->setAlpha(1.7);
    EXPECT_EQ(view->alpha(), 1);
    view->setAlpha(-2);
    EXPECT_EQ(view->alpha(), 0);
}

TEST(View, ConvertsThroughTransformsBetweenViewsAndWindows)
{
    auto window = UIKitTesting::shownWindow();
    auto turned = std::make_shared<View>(Rect{100, 100, 200, 100});
    turned->setTransform(transformForOrientation(InterfaceOrientationLandscapeRight));
    auto inner = std::make_shared<View>(Rect{10, 10, 20, 20});
    window->addSubview(turned);
    turned->addSubview(inner);

    // (0, 0) of the inner view is (10, 10) in the turned view, 90 and 40 up-left of its
    // centre, which the quarter turn carries to 40 right of and 90 above the centre (200, 150).
    Point inWindow = inner->convertPointToView({0, 0}, nullptr);
    EXPECT_NEAR(inWindow.x, 240, 1e-9);
    EXPECT_NEAR(inWindow.y, 60, 1e-9);
    Point back = inner->convertPointFromView(inWindow, window);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    UIKitTesting::expectRect(inner->convertRectToView(inner->bounds(), nullptr), {220, 60, 20, 20},
                             "rectangle to the window");
    UIKitTesting::expectRect(window->convertRectToView({220, 60, 20, 20}, inner), {0, 0, 20, 20},
                             "rectangle back");

    // Views of two windows convert through the screen.
    auto lower = std::make_shared<Window>(Rect{0, 100, 320, 380});
    auto there = std::make_shared<View>(Rect{5, 5, 10, 10});
    lower->addSubview(there);
    Point across = there->convertPointToView({0, 0}, window);
    EXPECT_EQ(across, (Point{5, 105}));
    EXPECT_EQ(lower->convertPointToWindow({0, 0}, nullptr), (Point{0, 100}));
}

TEST(View, SubviewOrderAndMoveHooks)
{
    struct Recorder : View {
        std::vector<std::string>* journal = nullptr;
        std::string name;
        void willMoveToSuperview(const std::shared_ptr<View>& s) override
        {
            journal->push_back(name + (s ? " willMoveToSuperview" : " willMoveToSuperview(nil)"));
        }
        void willMoveToWindow(const std::shared_ptr<Window>& w) override
        {
            journal->push_back(name + (w ? " willMoveToWindow" : " willMoveToWindow(nil)"));
        }
        void didMoveToWindow() override { journal->push_back(name + " didMoveToWindow"); }
        void didMoveToSuperview() override { journal->push_back(name + " didMoveToSuperview"); }
        void didAddSubview(const std::shared_ptr<View>&) override
        {
            journal->push_back(name + " didAddSubview");
        }
        void willRemoveSubview(const std::shared_ptr<View>&) override
        {
            journal->push_back(name + " willRemoveSubview");
        }
    };
    std::vector<std::string> journal;
    auto window = UIKitTesting::shownWindow();
    auto parent = std::make_shared<Recorder>();
    parent->journal = &journal;
    parent->name = "parent";
    auto child = std::make_shared<Recorder>();
    child->journal = &journal;
    child->name = "child";
    window->addSubview(parent);
    journal.clear();

    parent->addSubview(child);
    EXPECT_EQ(journal, (std::vector<std::string>{"child willMoveToSuperview", "child willMoveToWindow",
                                                 "child didMoveToWindow", "child didMoveToSuperview",
                                                 "parent didAddSubview"}));
    journal.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"parent willMoveToSuperview(nil)", "parent willMoveToWindow(nil)",
                                        "child willMoveToWindow(nil)", "parent didMoveToWindow",
                                        "child didMoveToWindow", "parent didMoveToSuperview"}));
    EXPECT_EQ(child->window(), nullptr);

    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto c = std::make_shared<View>();
    auto order = [&] {
        std::string text;
        for (const auto& v : window->subviews())
            text += v == a ? "a" : v == b ? "b" : v == c ? "c" : "?";
        return text;
    };
    window->addSubview(a);
    window->addSubview(b);
    window->insertSubviewBelowSubview(c, a);
    EXPECT_EQ(order(), "cab");
    window->insertSubviewAboveSubview(c, a);
    EXPECT_EQ(order(), "acb");
    window->bringSubviewToFront(a);
    EXPECT_EQ(order(), "cba");
    window->sendSubviewToBack(a);
    EXPECT_EQ(order(), "acb");
    window->insertSubviewAtIndex(b, 0);
    EXPECT_EQ(order(), "bac");
    window->exchangeSubviewAtIndex(0, 2);
    EXPECT_EQ(order(), "cab");
    window->addSubview(window); // a view never holds itself
    a->addSubview(window);      // nor an ancestor
    EXPECT_EQ(order(), "cab");

    b->setTag(7);
    auto deep = std::make_shared<View>();
    deep->setTag(9);
    c->addSubview(deep);
    EXPECT_EQ(window->viewWithTag(9), deep);
    EXPECT_EQ(window->viewWithTag(7), b);
    EXPECT_EQ(window->viewWithTag(8), nullptr);
}

TEST(View, LayoutPassRunsParentsBeforeChildrenOncePerPass)
{
    Testing::ManualClock clock;
    std::vector<std::string> journal;
    struct Laid : View {
        std::vector<std::string>* journal = nullptr;
        std::string name;
        std::shared_ptr<View> resize;
        void layoutSubviews() override
        {
            journal->push_back(name);
            // Sizing a subview in the pass does not ask this view again.
            if (resize)
                resize->setFrame({0, 0, bounds().size.width / 2, 10});
        }
    };
    auto make = [&](const char* name) {
        auto view = std::make_shared<Laid>();
        view->journal = &journal;
        view->name = name;
        return view;
    };
    auto window = UIKitTesting::shownWindow();
    auto root = make("root");
    auto a = make("a");
    auto a1 = make("a1");
    auto b = make("b");
    window->addSubview(root);
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(a1);
    root->resize = a;
    Testing::ManualClock::runMainPending();
    journal.clear();

    a1->setNeedsLayout();
    root->setNeedsLayout();
    a1->setNeedsLayout();
    a->setNeedsLayout();
    EXPECT_TRUE(journal.empty()) << "layout is never done on the spot";
    EXPECT_TRUE(window->hasPendingLayout());

    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal, (std::vector<std::string>{"root", "a", "a1"}));
    EXPECT_FALSE(window->hasPendingLayout());
    EXPECT_EQ(a->frame().size.width, 0) << "root had no width yet";

    // Resizing the root autoresizes nothing here but lays out the root and the subview it sizes.
    journal.clear();
    root->setFrame({0, 0, 200, 100});
    window->layoutIfPending();
    EXPECT_EQ(journal, (std::vector<std::string>{"root", "a"}));
    EXPECT_EQ(a->frame().size.width, 100);
    EXPECT_FALSE(window->hasPendingLayout());
}
