#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

// Writes down what a scroll view tells it, with the offset at each call.
class RecordingScrollDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& view) override { record("scroll", view); }
    void scrollViewWillBeginDragging(ScrollView& view) override { record("begin drag", view); }
    void scrollViewDidEndDragging(ScrollView& view, bool decelerate) override
    {
        record(decelerate ? "end drag, decelerating" : "end drag", view);
    }
    void scrollViewDidEndDecelerating(ScrollView& view) override { record("end deceleration", view); }
    void scrollViewDidEndScrollingAnimation(ScrollView& view) override { record("end animation", view); }
    void scrollViewDidScrollToTop(ScrollView& view) override { record("at top", view); }

    // The calls, with runs of "scroll" folded into one.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> folded;
        for (const auto& call : m_calls)
            if (folded.empty() || call != "scroll" || folded.back() != "scroll")
                folded.push_back(call);
        return folded;
    }
    size_t scrolls() const { return std::count(m_calls.begin(), m_calls.end(), "scroll"); }
    const std::vector<double>& offsetsY() const { return m_offsetsY; }

private:
    void record(const char* call, ScrollView& view)
    {
        m_calls.push_back(call);
        m_offsetsY.push_back(view.contentOffset().y);
    }

    std::vector<std::string> m_calls;
    std::vector<double> m_offsetsY;
};

// A view that keeps the touches it gets (a button in a scroll view, say).
class TouchTarget : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet&, const Event*) override { phases.push_back("began"); }
    void touchesMoved(const TouchSet&, const Event*) override { phases.push_back("moved"); }
    void touchesEnded(const TouchSet&, const Event*) override { phases.push_back("ended"); }
    void touchesCancelled(const TouchSet&, const Event*) override { phases.push_back("cancelled"); }
    std::vector<std::string> phases;
};

struct Scroller {
    Scroller()
    {
        window->makeKeyAndVisible();
        window->addSubview(scrollView);
        scrollView->setContentSize({320, 2000});
        scrollView->setDelegate(delegate);
    }
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    std::shared_ptr<ScrollView> scrollView = Foundation::Object::create<ScrollView>(Rect{0, 0, 320, 400});
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

void send(Window& window, const std::shared_ptr<Touch>& touch)
{
    window.sendEvent(std::make_shared<Event>(TouchSet{touch}));
}

} // namespace

TEST(ScrollView, AnimatedOffsetMovesOnTheClockAndEndsOnce)
{
    Testing::ManualClock clock;
    Scroller s;
    s.scrollView->setContentOffset({0, 600}, true);
    EXPECT_EQ(s.scrollView->contentOffset().y, 0) << "nothing moves inside the call";

    clock.advanceAndRun(0.15);
    double halfway = s.scrollView->contentOffset().y;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 600);
    EXPECT_EQ(s.delegate->calls(), (std::vector<std::string>{"scroll"}));

    clock.advanceAndRun(0.15);
    EXPECT_EQ(s.scrollView->contentOffset(), (Point{0, 600}));
    EXPECT_EQ(s.delegate->calls(), (std::vector<std::string>{"scroll", "end animation"}));
    EXPECT_GE(s.delegate->scrolls(), 10u) << "about 60 steps a second";
    const auto& offsets = s.delegate->offsetsY();
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    EXPECT_EQ(offsets.back(), 600) << "the end comes at the final offset";

    clock.advanceAndRun(1);
    EXPECT_EQ(s.delegate->calls().size(), 2u) << "nothing after the end";
}

TEST(ScrollView, AnOffsetSetWithoutAnimationStopsAnAnimation)
{
    Testing::ManualClock clock;
    Scroller s;
    s.scrollView->setContentOffset({0, 600}, true);
    clock.advanceAndRun(0.1);
    s.scrollView->setContentOffset({0, 50});
    clock.advanceAndRun(1);
    EXPECT_EQ(s.scrollView->contentOffset(), (Point{0, 50}));
    EXPECT_EQ(s.delegate->calls(), (std::vector<std::string>{"scroll"}));
}

TEST(ScrollView, ScrollRectToVisibleMovesAsLittleAsShowsTheRectangle)
{
    struct Case {
        const char* name;
        Point start;
        Rect rect;
        Point expected;
    };
    const std::vector<Case> cases = {
        {"already visible", {0, 100}, {0, 200, 50, 50}, {0, 100}},
        {"below: its bottom at the view's bottom", {0, 0}, {0, 900, 50, 100}, {0, 600}},
        {"above: its top at the view's top", {0, 700}, {0, 300, 50, 100}, {0, 300}},
        {"taller than the view: its top", {0, 0}, {0, 500, 50, 900}, {0, 500}},
        {"past the content's end: at the end", {0, 0}, {0, 1950, 50, 100}, {0, 1600}},
    };
    for (const auto& c : cases) {
        Scroller s;
        s.scrollView->setContentOffset(c.start);
        s.scrollView->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(s.scrollView->contentOffset(), c.expected) << c.name;
    }
}

TEST(ScrollView, DragEndsWhereBouncingPagingAndSpeedSay)
{
    struct Case {
        const char* name;
        bool bounces;
        bool paging;
        Point translation;
        Point velocity;
        double duringDrag; // the offset when the finger lifts
        double atRest;
        bool decelerates;
    };
    const std::vector<Case> cases = {
        {"within the content", true, false, {0, -100}, {}, 100, 100, false},
        {"pulled past the top bounces back", true, false, {0, 100}, {}, -50, 0, true},
        {"past the top without bouncing stops at it", false, false, {0, 100}, {}, 0, 0, false},
        {"past the end bounces back", true, false, {0, -1800}, {}, 1600 + 100, 1600, true},
        {"a flick carries the content on", true, false, {0, -100}, {0, -1000}, 100, 599, true},
        {"a flick stops at the end", true, false, {0, -100}, {0, -100000}, 100, 1600, true},
        {"paging: back to the nearest page", true, true, {0, -150}, {}, 150, 0, true},
        {"paging: on to the next page", true, true, {0, -250}, {}, 250, 400, true},
        {"paging: a flick turns the page", true, true, {0, -60}, {0, -500}, 60, 400, true},
    };
    for (const auto& c : cases) {
        Testing::ManualClock clock;
        Scroller s;
        s.scrollView->setBounces(c.bounces);
        s.scrollView->setPagingEnabled(c.paging);
        s.scrollView->dragBy(c.translation, c.velocity);
        EXPECT_NEAR(s.scrollView->contentOffset().y, c.duringDrag, 1e-9) << c.name;
        EXPECT_EQ(s.scrollView->isDecelerating(), c.decelerates) << c.name;
        clock.advanceAndRun(3);
        EXPECT_NEAR(s.scrollView->contentOffset().y, c.atRest, 1) << c.name;
        std::vector<std::string> expected = {"begin drag"};
        if (c.duringDrag != 0)
            expected.push_back("scroll");
        if (c.decelerates)
            expected.insert(expected.end(), {"end drag, decelerating", "scroll", "end deceleration"});
        else
            expected.push_back("end drag");
        EXPECT_EQ(s.delegate->calls(), expected) << c.name;
    }
}

TEST(ScrollView, AFingerThatMovesFarEnoughDragsInsteadOfTapping)
{
    Testing::ManualClock clock;
    Scroller s;
    auto button = std::make_shared<TouchTarget>(Rect{0, 100, 320, 44});
    s.scrollView->addSubview(button);

    // A tap reaches the button.
    auto tap = std::make_shared<Touch>(s.window, Point{100, 120});
    send(*s.window, tap);
    tap->setPhase(TouchPhase::Ended);
    send(*s.window, tap);
    EXPECT_EQ(button->phases, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(s.delegate->calls().empty());

    // A finger that moves a little still belongs to the button; further, it drags.
    button->phases.clear();
    auto finger = std::make_shared<Touch>(s.window, Point{100, 120});
    send(*s.window, finger);
    finger->moveTo({100, 115});
    send(*s.window, finger);
    EXPECT_EQ(s.scrollView->contentOffset().y, 0);
    finger->moveTo({100, 60});
    send(*s.window, finger);
    EXPECT_EQ(button->phases, (std::vector<std::string>{"began", "moved", "cancelled"}));
    EXPECT_EQ(s.scrollView->contentOffset().y, 60) << "the content follows the finger";
    EXPECT_TRUE(s.scrollView->isDragging());

    finger->moveTo({100, 20});
    send(*s.window, finger);
    clock.advance(0.5); // the finger rests before it lifts: no flick
    finger->setPhase(TouchPhase::Ended);
    send(*s.window, finger);
    EXPECT_EQ(button->phases.size(), 3u) << "the button hears nothing more";
    EXPECT_EQ(s.scrollView->contentOffset().y, 100);
    EXPECT_FALSE(s.scrollView->isDragging());
    EXPECT_EQ(s.delegate->calls(), (std::vector<std::string>{"begin drag", "scroll", "end drag"}));

    // A button under a finger that drags does not fire; one under a tap does.
    struct Clicks : Foundation::Object {
        int count = 0;
    };
    auto clicks = std::make_shared<Clicks>();
    auto tile = Button::buttonWithType(ButtonType::Custom);
    tile->setFrame({0, 300, 320, 44}); // 200–244 in the window at this offset
    tile->addTarget(clicks, Runtime::actionOf<Clicks>([](Clicks& c, auto) { ++c.count; }),
                    ControlEventTouchUpInside);
    s.scrollView->addSubview(tile);
    auto drag = std::make_shared<Touch>(s.window, Point{100, 220});
    send(*s.window, drag);
    drag->moveTo({100, 150});
    send(*s.window, drag);
    drag->setPhase(TouchPhase::Ended);
    send(*s.window, drag);
    EXPECT_EQ(clicks->count, 0);
    EXPECT_EQ(s.scrollView->contentOffset().y, 170);
    auto press = std::make_shared<Touch>(s.window, Point{100, 150});
    send(*s.window, press);
    press->setPhase(TouchPhase::Ended);
    send(*s.window, press);
    EXPECT_EQ(clicks->count, 1);
}

TEST(ScrollView, AFingerOnMovingContentStopsItAndTapsNothing)
{
    Testing::ManualClock clock;
    Scroller s;
    auto button = std::make_shared<TouchTarget>(Rect{0, 0, 320, 2000});
    s.scrollView->addSubview(button);
    s.scrollView->dragBy({0, -100}, {0, -2000});
    clock.advanceAndRun(0.1);
    ASSERT_TRUE(s.scrollView->isDecelerating());
    double caught = s.scrollView->contentOffset().y;

    auto finger = std::make_shared<Touch>(s.window, Point{100, 120});
    send(*s.window, finger);
    finger->setPhase(TouchPhase::Ended);
    send(*s.window, finger);
    clock.advanceAndRun(3);
    EXPECT_EQ(s.scrollView->contentOffset().y, caught);
    EXPECT_TRUE(button->phases.empty());
    EXPECT_EQ(s.delegate->calls().back(), "scroll") << "a stopped deceleration does not end";
}

TEST(ScrollView, ContentThatFitsDoesNotDragUnlessItAlwaysBounces)
{
    Testing::ManualClock clock;
    Scroller s;
    s.scrollView->setContentSize({320, 300});
    s.scrollView->dragBy({0, -100});
    EXPECT_TRUE(s.delegate->calls().empty());

    s.scrollView->setAlwaysBounceVertical(true);
    s.scrollView->dragBy({0, -100});
    EXPECT_EQ(s.delegate->calls().front(), "begin drag");
    clock.advanceAndRun(1);
    EXPECT_EQ(s.scrollView->contentOffset().y, 0);
}

TEST(ScrollView, StatusBarTapScrollsTheOnlyScrollingViewToItsTop)
{
    Testing::ManualClock clock;
    Scroller s;
    s.scrollView->setContentInset({20, 0, 0, 0});
    s.scrollView->setContentOffset({0, 500});
    EXPECT_TRUE(ScrollView::scrollToTopForStatusBarTap(s.window));
    clock.advanceAndRun(1);
    EXPECT_EQ(s.scrollView->contentOffset().y, -20) << "the top edge inside the inset";
    EXPECT_EQ(s.delegate->calls().back(), "at top");

    auto second = Foundation::Object::create<ScrollView>(Rect{0, 400, 320, 80});
    s.window->addSubview(second);
    s.scrollView->setContentOffset({0, 500});
    EXPECT_FALSE(ScrollView::scrollToTopForStatusBarTap(s.window)) << "two candidates: neither";
}

TEST(ScrollView, ItsContentShowsOnlyWithinIt)
{
    // A table under a header bar, scrolled: its first row passes under the bar.
    Testing::ManualClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    window->addSubview(std::make_shared<View>(Rect{0, 0, 320, 44}));
    auto scroller = Foundation::Object::create<ScrollView>(Rect{0, 44, 320, 400});
    scroller->setContentSize({320, 2000});
    window->addSubview(scroller);
    auto row = std::make_shared<View>(Rect{0, 0, 320, 85});
    scroller->addSubview(row);
    scroller->setContentOffset({0, 60});
    EXPECT_EQ(TreeDump::visibleRect(*row), (Rect{0, 44, 320, 25}));
    scroller->setContentOffset({0, 85});
    EXPECT_FALSE(TreeDump::visibleRect(*row));
}
