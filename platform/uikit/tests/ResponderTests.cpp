#include "platform/uikit/Event.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

// Handles the touches that reach it and writes down what it saw.
struct TouchedController : ViewController {
    std::vector<std::string> seen;
    void touchesBegan(const TouchSet& touches, const Event* event) override
    {
        Point p = touches.front()->locationInView(view());
        seen.push_back("began at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void touchesEnded(const TouchSet& touches, const Event*) override { seen.push_back("ended"); }
};

// A view that takes keyboard focus, optionally refusing to give it up.
struct Field : View {
    using View::View;
    std::vector<std::string>* journal = nullptr;
    std::string name;
    bool keepsFocus = false;
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return !keepsFocus; }
    void didBecomeFirstResponder() override { journal->push_back(name + " became"); }
    void didResignFirstResponder() override { journal->push_back(name + " resigned"); }
};

} // namespace

TEST(Responder, UnhandledTouchesGoUpTheChainToTheViewsController)
{
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    auto controller = std::make_shared<TouchedController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto panel = std::make_shared<View>(Rect{100, 100, 50, 50});
    controller->view()->addSubview(panel);

    EXPECT_EQ(panel->nextResponder(), controller->view());
    EXPECT_EQ(controller->view()->nextResponder(), controller);
    EXPECT_EQ(controller->nextResponder(), window);

    // The root view starts below the status bar, so (110, 130) in the window is (10, 10) in
    // the panel and (110, 110) in the controller's view.
    auto touch = std::make_shared<Touch>(window, Point{110, 130});
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    EXPECT_EQ(touch->view(), panel);
    EXPECT_EQ(touch->locationInView(panel), (Point{10, 10}));
    touch->setPhase(TouchPhase::Ended);
    window->sendEvent(std::make_shared<Event>(TouchSet{touch}));
    EXPECT_EQ(controller->seen, (std::vector<std::string>{"began at 110,110", "ended"}));
}

TEST(Responder, OneFirstResponderPerWindow)
{
    std::vector<std::string> journal;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto make = [&](const char* name) {
        auto field = std::make_shared<Field>(Rect{0, 0, 100, 30});
        field->journal = &journal;
        field->name = name;
        return field;
    };
    auto a = make("a");
    auto b = make("b");
    auto holder = std::make_shared<View>();

    EXPECT_FALSE(a->becomeFirstResponder()) << "not in a window";
    window->addSubview(holder);
    holder->addSubview(a);
    window->addSubview(b);
    EXPECT_FALSE(holder->becomeFirstResponder()) << "a plain view cannot";

    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), a);
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(journal, (std::vector<std::string>{"a became", "a resigned", "b became"}));

    b->keepsFocus = true;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), b);
    b->keepsFocus = false;

    // Leaving the window ends it.
    journal.clear();
    EXPECT_TRUE(a->becomeFirstResponder());
    holder->removeFromSuperview();
    EXPECT_EQ(journal, (std::vector<std::string>{"b resigned", "a became", "a resigned"}));
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_TRUE(a->resignFirstResponder()) << "resigning when not first responder is fine";
}
