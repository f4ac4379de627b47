#include "sdk/hvx/bridge/detail/HVXImpressionTicketGestureRecognizer.h"

#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/bridge/detail/HVXUIWebViewGestureDelgate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Path = std::vector<CoreGraphics::Point>;

// Appends a horizontal stroke of `length` points (negative: leftward) in `steps` equal steps,
// each step rising or falling by `wobble` in turn.
void stroke(Path& path, double length, int steps, double wobble = 0)
{
    for (int i = 0; i < steps; ++i) {
        auto last = path.back();
        double rise = wobble == 0 ? 0 : (i % 2 == 0 ? wobble : -wobble);
        path.push_back({last.x + length / steps, last.y + rise});
    }
}

class ZigzagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::Application::sharedApplication()->setStatusBarHidden(true);
        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        window->setRootViewController(std::make_shared<UIKit::ViewController>());
        window->makeKeyAndVisible();
        ad = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 100, 320, 100});
        window->rootViewController()->view()->addSubview(ad);
        zigzag = std::make_shared<HVXImpressionTicketGestureRecognizer>();
        zigzag->setDelegate(gestureDelegate);
        zigzag->addTarget(ad,
                          [this](Foundation::Object&, std::shared_ptr<Foundation::Object>) { ++recognized; });
        ad->addGestureRecognizer(zigzag);
        driver.runUntilIdle();
    }

    // Draws the path with one finger; the count of recognitions just before the finger lifts.
    int draw(const Path& path)
    {
        driver.touchDown(path.front());
        for (size_t i = 1; i < path.size(); ++i)
            driver.touchMove(path[i]);
        int beforeLift = recognized;
        driver.touchUp(path.back());
        return beforeLift;
    }

    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> ad;
    std::shared_ptr<HVXImpressionTicketGestureRecognizer> zigzag;
    std::shared_ptr<HVXUIWebViewGestureDelgate> gestureDelegate =
        std::make_shared<HVXUIWebViewGestureDelgate>();
    UIKit::TouchDriver driver;
    int recognized = 0;
};

TEST_F(ZigzagTest, RecognisesRightLeftRightLeftWhenTheFingerLifts)
{
    struct Case {
        const char* name;
        std::vector<double> strokes; // lengths, negative leftward
        int steps;                   // per stroke
        double wobble;
        bool recognized;
    } cases[] = {
        {"four strokes of 20 with a 2-point wobble", {20, -20, 20, -20}, 4, 2, true},
        {"a last stroke of one point", {20, -20, 20, -1}, 4, 0, true},
        {"a first stroke of 14", {14, -20, 20, -20}, 2, 0, false},
        {"a middle stroke of 14", {20, -14, 20, -20}, 2, 0, false},
        {"starting leftward", {-20, 20, -20, 20}, 4, 0, false},
        {"a step rising 6 points", {20, -20, 20, -20}, 4, 6, false},
        {"three strokes only", {20, -20, 20}, 4, 0, false},
        {"turning right again at the end", {20, -20, 20, -20, 20}, 4, 0, false},
        // Half-point steps add up to nothing: each sum is cut to a whole point.
        {"a slow first stroke of half-point steps", {20, -20, 20, -20}, 40, 0, false},
    };
    for (const Case& c : cases) {
        recognized = 0;
        Path path{{40, 150}};
        for (double length : c.strokes)
            stroke(path, length, c.steps, c.wobble);
        int beforeLift = draw(path);
        EXPECT_EQ(beforeLift, 0) << c.name;
        EXPECT_EQ(recognized, c.recognized ? 1 : 0) << c.name;
        // Every gesture starts afresh.
        EXPECT_EQ(zigzag->gestureState(), 0) << c.name;
        EXPECT_EQ(zigzag->distanceMoved(), 0u) << c.name;
    }
}

TEST_F(ZigzagTest, CountsStrokesAndTheirLengthAsTheFingerMoves)
{
    Path path{{40, 150}};
    stroke(path, 20, 4);
    driver.touchDown(path.front());
    for (size_t i = 1; i < path.size(); ++i)
        driver.touchMove(path[i]);
    EXPECT_EQ(zigzag->gestureState(), 1);
    EXPECT_EQ(zigzag->distanceMoved(), 20u);
    driver.touchMove({path.back().x - 3, path.back().y});
    EXPECT_EQ(zigzag->gestureState(), 2);
    EXPECT_EQ(zigzag->distanceMoved(), 3u);
    driver.touchUp({path.back().x - 3, path.back().y});
    EXPECT_EQ(recognized, 0);
}

TEST(ZigzagRecognizerTest, TwoFingersFailAtOnce)
{
    auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
    auto zigzag = std::make_shared<HVXImpressionTicketGestureRecognizer>();
    UIKit::TouchSet two = {std::make_shared<UIKit::Touch>(window, CoreGraphics::Point{10, 10}),
                           std::make_shared<UIKit::Touch>(window, CoreGraphics::Point{50, 10})};
    zigzag->touchesBegan(two, nullptr);
    EXPECT_EQ(zigzag->state(), UIKit::GestureRecognizerState::Failed);
}

TEST(ZigzagRecognizerTest, RunsBesideOtherRecognisersButNotBesideAnotherZigzag)
{
    HVXUIWebViewGestureDelgate delegate;
    HVXImpressionTicketGestureRecognizer zigzag;
    HVXImpressionTicketGestureRecognizer otherZigzag;
    UIKit::TapGestureRecognizer tap;
    EXPECT_TRUE(delegate.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(zigzag, tap));
    EXPECT_FALSE(
        delegate.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(zigzag, otherZigzag));
}

} // namespace
