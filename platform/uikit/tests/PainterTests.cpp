#include "platform/uikit/Painter.h"

#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace UIKit;
using Bitmap = CoreGraphics::Image;
using CoreGraphics::Rect;

namespace {

// A small screen keeps the pictures cheap; the status bar is off unless a test wants it.
class PainterTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto profile = System::DeviceProfile::tablet();
        profile.screenWidth = 200;
        profile.screenHeight = 160;
        System::DeviceProfile::setCurrent(profile);
        Application::sharedApplication()->setStatusBarHidden(true);
        window = std::make_shared<Window>(Rect{0, 0, 200, 160});
        window->setBackgroundColor(Color::blackColor());
        window->makeKeyAndVisible();
    }

    std::shared_ptr<View> addView(const std::shared_ptr<View>& to, Rect frame, Color background)
    {
        auto view = std::make_shared<View>(frame);
        view->setBackgroundColor(background);
        to->addSubview(view);
        return view;
    }

    Bitmap render()
    {
        auto context = Painter::renderScreen(window);
        EXPECT_TRUE(context);
        return context ? context->bitmapImage() : *Bitmap::fromPixels(1, 1, {0}, true);
    }

    Testing::ManualClock clock;
    std::shared_ptr<Window> window;
};

using Pixel = Bitmap::Pixel;
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};

void expectPixel(const Bitmap& image, int x, int y, Pixel expected, const std::string& what,
                 int tolerance = 2)
{
    Pixel p = image.pixel(x, y);
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    EXPECT_TRUE(near(p.red, expected.red) && near(p.green, expected.green) && near(p.blue, expected.blue))
        << what << " at " << x << "," << y << ": got " << int(p.red) << "," << int(p.green) << ","
        << int(p.blue) << " want " << int(expected.red) << "," << int(expected.green) << ","
        << int(expected.blue);
}

// Draws a blue square at its bounds' (0, 0) and a stripe far outside its bounds.
struct Drawing : Foundation::Named<Drawing, "PainterTestDrawing", View> {
    using Named::Named;
    bool sawCurrentContext = false;
    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        sawCurrentContext = GraphicsGetCurrentContext() != nullptr;
        context.setFillColor({0, 0, 1, 1});
        context.fillRect({0, 0, 10, 10});
        context.fillRect({-100, 30, 400, 5});
    }
};

// Fills itself blue (inside a save, so its backing store moves out when the save ends), then
// clears a band, copies half-transparent red into another and fills green through an image
// mask in a third, as a segmented control clears its bottom row.
struct Punching : Foundation::Named<Punching, "PainterTestPunching", View> {
    using Named::Named;
    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        context.saveGState();
        context.setFillColor({0, 0, 1, 1});
        context.fillRect(bounds());
        context.restoreGState();
        context.clearRect({0, 10, 60, 10});
        context.saveGState();
        context.setBlendMode(CoreGraphics::BlendMode::Copy);
        context.setFillColor({1, 0, 0, 0.5});
        context.fillRect({0, 30, 60, 10});
        context.restoreGState();
        context.saveGState();
        // The left half of the mask lets the fill through.
        std::vector<uint32_t> mask(20 * 10, 0xff000000u);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                mask[size_t(y * 20 + x)] = 0xffffffffu;
        context.clipToMask({0, 50, 60, 10}, *Bitmap::fromPixels(20, 10, mask, false));
        context.setFillColor({0, 1, 0, 1});
        context.fillRect({0, 50, 60, 10});
        context.restoreGState();
    }
};

// Fills its bounds with its colour and a darker band across, counting its drawings; it keeps
// its drawing when asked to.
struct Keeping : Foundation::Named<Keeping, "PainterTestKeeping", View> {
    using Named::Named;
    bool keeps = true;
    CoreGraphics::Color colour{1, 0, 0, 1};
    int drawings = 0;
    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        ++drawings;
        context.setFillColor(colour);
        context.fillRect(bounds());
        context.setFillColor({0, 0, 0, 0.5});
        context.fillRect({0, bounds().height() / 2, bounds().width(), 3});
    }

protected:
    bool keepsDrawing() const override { return keeps; }
};

} // namespace

TEST_F(PainterTest, AViewThatKeepsItsDrawingIsDrawnAgainOnlyWhenMarkedResizedOrMoved)
{
    auto clipper = addView(window, {10, 10, 150, 120}, Color::whiteColor());
    clipper->setClipsToBounds(true);
    auto kept = std::make_shared<Keeping>(Rect{20, 20, 60, 40});
    clipper->addSubview(kept);
    auto drawnEachTime = std::make_shared<Keeping>(Rect{20, 70, 60, 40});
    drawnEachTime->keeps = false;
    clipper->addSubview(drawnEachTime);
    // The picture a view drawing every time gives: the same, pixel for pixel.
    auto same = [&] {
        auto context = Painter::renderScreen(window);
        auto twin = std::make_shared<Keeping>(kept->frame());
        twin->keeps = false;
        twin->colour = kept->colour;
        twin->setAlpha(kept->alpha());
        kept->setHidden(true);
        clipper->insertSubviewAtIndex(twin, 0);
        auto expected = Painter::renderScreen(window);
        twin->removeFromSuperview();
        kept->setHidden(false);
        return context && expected && context->pngData() == expected->pngData();
    };
    const std::vector<std::tuple<std::string, std::function<void()>, int>> steps = {
        {"first picture", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"half transparent: shown again through the alpha", [&] { kept->setAlpha(0.5); }, 0},
        {"marked",
         [&] {
             kept->colour = {0, 0, 1, 1}, kept->setNeedsDisplay();
         },
         1},
        {"moved",
         [&] {
             kept->setFrame({25, 20, 60, 40});
         },
         1},
        {"resized",
         [&] {
             kept->setFrame({25, 20, 70, 40});
         },
         1},
        {"cut by the clip",
         [&] {
             clipper->setFrame({10, 10, 60, 120});
         },
         1},
        {"whole again",
         [&] {
             clipper->setFrame({10, 10, 150, 120});
         },
         1},
        {"its superview scrolled",
         [&] {
             clipper->setBounds({5, 0, 150, 120});
         },
         1},
    };
    for (const auto& [what, change, drawings] : steps) {
        SCOPED_TRACE(what);
        change();
        int before = kept->drawings;
        int othersBefore = drawnEachTime->drawings;
        EXPECT_TRUE(same());
        EXPECT_EQ(kept->drawings - before, drawings);
        EXPECT_EQ(drawnEachTime->drawings - othersBefore, 2); // both pictures
        EXPECT_FALSE(kept->layer()->needsDisplay());
    }
}

TEST_F(PainterTest, PaintsTheLooksOfEachViewInSubviewOrder)
{
    struct Case {
        const char* name;
        std::function<void(View& root)> build;
        std::vector<std::pair<CoreGraphics::Point, Pixel>> probes;
    };
    const std::vector<Case> cases = {
        {"background, later subviews on top",
         [this](View& root) {
             addView(root.self<View>(), {10, 10, 50, 50}, Color::redColor());
             addView(root.self<View>(), {40, 40, 50, 50}, Color::greenColor());
         },
         {{{15, 15}, kRed}, {{45, 45}, kGreen}, {{95, 95}, kBlack}}},
        {"hidden and alpha 0 are skipped, with their subviews",
         [this](View& root) {
             auto hidden = addView(root.self<View>(), {10, 10, 50, 50}, Color::redColor());
             addView(hidden, {0, 0, 10, 10}, Color::greenColor());
             hidden->setHidden(true);
             addView(root.self<View>(), {70, 10, 50, 50}, Color::redColor())->setAlpha(0);
         },
         {{{12, 12}, kBlack}, {{30, 30}, kBlack}, {{80, 30}, kBlack}}},
        {"alpha composites the view and its subviews as one group",
         [this](View& root) {
             auto parent = addView(root.self<View>(), {10, 10, 100, 50}, Color::whiteColor());
             addView(parent, {0, 0, 50, 50}, Color::redColor());
             parent->setAlpha(0.5);
         },
         // Each view at half alpha on its own would show the white through the red.
         {{{20, 20}, {128, 0, 0, 255}}, {{80, 20}, {128, 128, 128, 255}}}},
        {"clipping with a corner radius rounds and cuts the subviews",
         [this](View& root) {
             auto parent = addView(root.self<View>(), {20, 20, 100, 100}, Color::greenColor());
             parent->layer()->setCornerRadius(20);
             parent->setClipsToBounds(true);
             addView(parent, {-20, 50, 140, 60}, Color::redColor());
         },
         {{{22, 22}, kBlack}, {{70, 30}, kGreen}, {{70, 80}, kRed}, {{10, 80}, kBlack}, {{125, 80}, kBlack}}},
        {"without clipping the subviews show outside and only the background is rounded",
         [this](View& root) {
             auto parent = addView(root.self<View>(), {20, 20, 100, 100}, Color::greenColor());
             parent->layer()->setCornerRadius(20);
             addView(parent, {-20, 50, 140, 60}, Color::redColor());
         },
         {{{22, 22}, kBlack}, {{10, 80}, kRed}, {{125, 80}, kRed}}},
        {"the border lies inside the bounds, over the subviews",
         [this](View& root) {
             auto parent = addView(root.self<View>(), {20, 20, 60, 60}, Color::redColor());
             parent->layer()->setBorderWidth(4);
             parent->layer()->setBorderColor({0, 0, 1, 1});
             addView(parent, {0, 0, 60, 60}, Color::greenColor());
         },
         {{{21, 40}, kBlue}, {{23, 40}, kBlue}, {{26, 40}, kGreen}, {{18, 40}, kBlack}}},
        {"a transform turns the view about its centre",
         [this](View& root) {
             auto bar = addView(root.self<View>(), {50, 70, 100, 20}, Color::redColor());
             bar->setTransform(CoreGraphics::AffineTransform::rotation(std::numbers::pi / 2));
         },
         {{{100, 40}, kRed}, {{100, 115}, kRed}, {{60, 80}, kBlack}, {{140, 80}, kBlack}}},
        {"a shadow falls from the view's shape",
         [this](View& root) {
             auto card = addView(root.self<View>(), {20, 20, 40, 40}, Color::whiteColor());
             window->setBackgroundColor(Color::whiteColor());
             card->layer()->setShadowOpacity(1);
             card->layer()->setShadowRadius(0);
             card->layer()->setShadowOffset({10, 10});
         },
         {{{40, 40}, kWhite}, {{65, 65}, kBlack}, {{15, 65}, kWhite}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setBackgroundColor(Color::blackColor());
        auto root = std::make_shared<View>(window->bounds());
        window->addSubview(root);
        c.build(*root);
        Bitmap image = render();
        for (const auto& [point, pixel] : c.probes)
            expectPixel(image, int(point.x), int(point.y), pixel, c.name);
        root->removeFromSuperview();
    }
}

TEST_F(PainterTest, ClearingInDrawRectReachesOnlyTheViewsOwnDrawing)
{
    // Over a white superview: a view without a background and one with a red one.
    auto superview = addView(window, {0, 0, 200, 160}, Color::whiteColor());
    auto plain = std::make_shared<Punching>(Rect{20, 40, 60, 70});
    plain->setBackgroundColor(Color::clearColor());
    superview->addSubview(plain);
    auto backed = std::make_shared<Punching>(Rect{110, 40, 60, 70});
    backed->setBackgroundColor(Color::redColor());
    superview->addSubview(backed);
    Bitmap image = render();
    expectPixel(image, 50, 45, kBlue, "its own fill");
    expectPixel(image, 50, 55, kWhite, "the cleared band shows the superview");
    expectPixel(image, 140, 55, kRed, "the cleared band shows the view's own background");
    expectPixel(image, 50, 75, Pixel{255, 128, 128, 255}, "the copied red lies over the superview", 3);
    expectPixel(image, 140, 75, Pixel{255, 0, 0, 255}, "the copied red lies over the background", 3);
    expectPixel(image, 25, 95, kGreen, "the masked fill where the mask lets it through");
    expectPixel(image, 75, 95, kBlue, "the view's fill where the mask holds it back");
    expectPixel(image, 50, 105, kBlue, "below the bands");
}

TEST_F(PainterTest, DrawRectDrawsInBoundsSpaceClippedToBoundsAndClearsTheMark)
{
    auto view = std::make_shared<Drawing>(Rect{50, 50, 60, 60});
    view->setBounds({20, 0, 60, 60}); // the bounds origin moves the drawing left
    window->addSubview(view);
    view->setNeedsDisplay();
    Bitmap image = render();
    EXPECT_TRUE(view->sawCurrentContext);
    expectPixel(image, 35, 55, kBlack, "bounds (0, 0) lies left of the view: clipped");
    expectPixel(image, 52, 82, kBlue, "the stripe within the view");
    expectPixel(image, 45, 82, kBlack, "the stripe left of the view");
    expectPixel(image, 115, 82, kBlack, "the stripe right of the view");
    EXPECT_FALSE(view->layer()->needsDisplay());
}

TEST_F(PainterTest, TheScreenHasItsPixelSizeAndShowsTheWindowsAbove)
{
    auto profile = System::DeviceProfile::current();
    profile.scale = 2;
    System::DeviceProfile::setCurrent(profile);
    auto alert = std::make_shared<Window>(Rect{0, 0, 200, 160});
    alert->setWindowLevel(WindowLevelAlert);
    addView(alert, {100, 0, 100, 160}, Color::greenColor());
    alert->setHidden(false);
    auto hidden = std::make_shared<Window>(Rect{0, 0, 200, 160});
    hidden->setBackgroundColor(Color::redColor());
    hidden->setWindowLevel(WindowLevelAlert + 1);

    Bitmap image = render();
    EXPECT_EQ(image.width(), 400);
    EXPECT_EQ(image.height(), 320);
    expectPixel(image, 100, 100, kBlack, "the key window");
    expectPixel(image, 300, 100, kGreen, "the alert window above it");
    EXPECT_FALSE(Painter::renderScreen(nullptr) == nullptr) << "the key window by default";
}

TEST_F(PainterTest, TheStatusBarRunsAlongTheTopOfTheInterface)
{
    window->setBackgroundColor(Color::redColor());
    auto application = Application::sharedApplication();
    Bitmap hidden = render();
    expectPixel(hidden, 1, 1, kRed, "status bar hidden");

    application->setStatusBarHidden(false);
    Bitmap portrait = render();
    expectPixel(portrait, 1, 1, kBlack, "status bar in portrait");
    expectPixel(portrait, 1, 25, kRed, "below it");
    auto drawnIn = [&](int left, int right) {
        for (int x = left; x < right; ++x)
            for (int y = 0; y < 20; ++y)
                if (portrait.pixel(x, y).red > 200 && portrait.pixel(x, y).green > 200)
                    return true;
        return false;
    };
    EXPECT_TRUE(drawnIn(0, 66)) << "the carrier at the left, in white";
    EXPECT_TRUE(drawnIn(67, 133)) << "the time in the middle";
    EXPECT_TRUE(drawnIn(134, 200)) << "the battery at the right";

    application->setStatusBarOrientation(InterfaceOrientationLandscapeLeft);
    Bitmap landscape = render();
    expectPixel(landscape, 1, 80, kBlack, "landscape left: along the left edge");
    expectPixel(landscape, 100, 1, kRed, "no longer along the top");
}
