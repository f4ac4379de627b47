// The view animator: which names it keeps, the start and end state of every name read on the
// clock (and the way each travels between them), the page curl, the paths that show or remove
// at once, and the parallax that only the seventh system with parallax on gets.
#include "sdk/tamblet/TambletViewAnimator.h"

#include "platform/system/DeviceProfile.h"
#include "platform/uikit/MotionEffect.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/View.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using CoreGraphics::AffineTransform;
using Foundation::Array;
using UIKit::View;

namespace {

constexpr double Width = 300;
constexpr double Height = 200;
const double HalfTurn = static_cast<float>(0.99 * std::numbers::pi);

class TambletViewAnimatorTest : public ::testing::Test {
protected:
    Testing::ManualClock clock;
    std::shared_ptr<View> container = std::make_shared<View>(CoreGraphics::Rect{0, 0, Width, Height});
    std::shared_ptr<View> view = std::make_shared<View>(CoreGraphics::Rect{5, 5, 10, 10});
    int completions = 0;
    TambletViewAnimator::Completion count = [this] { ++completions; };
};

void expectTransform(const AffineTransform& actual, const AffineTransform& expected, const std::string& where)
{
    const double got[] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    const double want[] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << where << ", component " << i;
}

// How far a view stands from rest along the one change a name makes, as a share of the whole
// change (0 at rest, 1 at the start or end state); a turn the wrong way round comes out negative.
double shareOfChange(const View& view, const AffineTransform& full, bool fades)
{
    const AffineTransform& t = view.transform();
    if (fades)
        return 1 - view.alpha();
    if (full.tx != 0 || full.ty != 0)
        return (t.tx + t.ty) / (full.tx + full.ty);
    if (full.b != 0)
        return std::atan2(t.b, t.a) / std::atan2(full.b, full.a);
    return (t.a - 1) / (full.a - 1);
}

} // namespace

TEST_F(TambletViewAnimatorTest, KeepsTheNamesOfTheFirstCategoryUpToOneOfTheOther)
{
    struct Case {
        Array list;
        Array kept;
        int category;
    };
    const Case cases[] = {
        {{"fade_in", "flip_page"}, {"fade_in"}, TambletViewAnimator::CategoryCommon},
        {{"flip_page", "fade_in"}, {"flip_page"}, TambletViewAnimator::CategoryTransition},
        {{"spin", 7, Foundation::Value(), "zoom_in"}, {"zoom_in"}, TambletViewAnimator::CategoryCommon},
        {{"slide_up", "Zoom_In", "zoom_in", "flip_page", "fade_in"},
         {"slide_up", "zoom_in"},
         TambletViewAnimator::CategoryCommon},
        {{"fade-in", "FLIP_PAGE"}, {}, TambletViewAnimator::CategoryNone},
        {{}, {}, TambletViewAnimator::CategoryNone},
    };
    TambletViewAnimator animator;
    for (const Case& c : cases) {
        EXPECT_EQ(animator.validateAnimations(c.list), c.category) << Foundation::Value(c.list).description();
        EXPECT_EQ(animator.animations(), c.kept) << Foundation::Value(c.list).description();
    }
    const char* types[] = {
        "fade_in",     "fade_out", "slide_up", "slide_down",       "slide_left",
        "slide_right", "zoom_in",  "zoom_out", "rotate_clockwise", "rotate_counterclockwise"};
    for (int type = 1; type <= 10; ++type)
        EXPECT_EQ(animator.animationType(types[type - 1]), type);
    EXPECT_EQ(animator.animationType("flip_page"), 0);
}

// Each common name, shown and removed: the state right after the call, on the way (half the
// duration: the ease-out show is past half its change, the ease-in removal short of it, both
// turning the named way), and at the end.
TEST_F(TambletViewAnimatorTest, PlaysEachNameFromItsStartStateToRestAndFromRestToItsEndState)
{
    struct Case {
        const char* name;
        bool isShow;
        AffineTransform state; // the show's start or the removal's end
        bool fades;
    };
    const auto none = AffineTransform::identity();
    const Case cases[] = {
        {"fade_in", true, none, true},
        {"fade_out", true, none, true},
        {"fade_in", false, none, true},
        {"fade_out", false, none, true},
        {"slide_up", true, AffineTransform::translation(0, Height), false},
        {"slide_up", false, AffineTransform::translation(0, -Height), false},
        {"slide_down", true, AffineTransform::translation(0, -Height), false},
        {"slide_down", false, AffineTransform::translation(0, Height), false},
        {"slide_left", true, AffineTransform::translation(Width, 0), false},
        {"slide_left", false, AffineTransform::translation(-Width, 0), false},
        {"slide_right", true, AffineTransform::translation(-Width, 0), false},
        {"slide_right", false, AffineTransform::translation(Width, 0), false},
        {"zoom_in", true, AffineTransform::scale(0.1, 0.1), false},
        {"zoom_in", false, AffineTransform::scale(10, 10), false},
        {"zoom_out", true, AffineTransform::scale(10, 10), false},
        {"zoom_out", false, AffineTransform::scale(0.1, 0.1), false},
        // Positive angles turn clockwise on screen: clockwise both ways means the angle grows.
        {"rotate_clockwise", true, AffineTransform::rotation(-HalfTurn), false},
        {"rotate_clockwise", false, AffineTransform::rotation(HalfTurn), false},
        {"rotate_counterclockwise", true, AffineTransform::rotation(HalfTurn), false},
        {"rotate_counterclockwise", false, AffineTransform::rotation(-HalfTurn), false},
    };
    const double duration = 0.5;
    for (const Case& c : cases) {
        std::string where = std::string(c.name) + (c.isShow ? " shown" : " removed");
        auto subject = std::make_shared<View>(CoreGraphics::Rect{5, 5, 10, 10});
        int done = 0;
        if (c.isShow) {
            TambletViewAnimator::addView(subject, container, {"bogus", c.name}, duration, [&] { ++done; });
            EXPECT_EQ(subject->superview(), container) << where;
            expectTransform(subject->transform(), c.state, where + " at the start");
            EXPECT_EQ(subject->alpha(), c.fades ? 0 : 1) << where;
        } else {
            container->addSubview(subject);
            subject->setFrame(container->bounds());
            TambletViewAnimator::removeView(subject, {c.name}, duration, [&] { ++done; });
            expectTransform(subject->transform(), none, where + " at the start");
            EXPECT_EQ(subject->alpha(), 1) << where;
        }
        EXPECT_TRUE(subject->clipsToBounds()) << where;

        clock.advanceAndRun(duration / 2);
        double share = shareOfChange(*subject, c.state, c.fades);
        EXPECT_GT(share, 0) << where << " on the way";
        EXPECT_LT(share, 0.5) << where << " on the way";
        EXPECT_EQ(done, 0) << where;

        clock.advanceAndRun(duration / 2);
        EXPECT_EQ(done, 1) << where;
        EXPECT_FALSE(subject->clipsToBounds()) << where << ": restored";
        if (c.isShow) {
            expectTransform(subject->transform(), none, where + " at rest");
            EXPECT_EQ(subject->alpha(), 1) << where;
            EXPECT_EQ(subject->frame(), container->bounds()) << where;
        } else {
            expectTransform(subject->transform(), c.state, where + " at the end");
            EXPECT_EQ(subject->alpha(), c.fades ? 0 : 1) << where;
            EXPECT_EQ(subject->superview(), nullptr) << where;
        }
    }
}

TEST_F(TambletViewAnimatorTest, NamesAddUpAndANegativeDurationIsNone)
{
    // A full height lower at a tenth of the size, faded out, brought to rest in one animation.
    TambletViewAnimator::addView(view, container, {"slide_up", "zoom_in", "fade_out"}, -1, count);
    expectTransform(view->transform(), AffineTransform::translation(0, Height).scaled(0.1, 0.1), "start");
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(completions, 0) << "never inside the call";
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(completions, 1) << "without moving the clock";
    expectTransform(view->transform(), AffineTransform::identity(), "rest");
    EXPECT_EQ(view->alpha(), 1);

    TambletViewAnimator::removeView(view, {"fade_in", "slide_down"}, -5, count);
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(view->superview(), nullptr);
    expectTransform(view->transform(), AffineTransform::translation(0, Height), "end");
    EXPECT_EQ(view->alpha(), 0);

    // Shown again, the view starts from what its new list sets, not from where it was left.
    TambletViewAnimator::addView(view, container, {"zoom_out"}, 0.25, count);
    expectTransform(view->transform(), AffineTransform::scale(10, 10), "shown again");
    clock.advanceAndRun(0.25);
    EXPECT_EQ(view->frame(), container->bounds());
}

TEST_F(TambletViewAnimatorTest, FlipPageCurlsTheViewInAndOutInAnEmptyViewsPlace)
{
    auto below = std::make_shared<View>();
    auto above = std::make_shared<View>();
    container->addSubview(below);
    TambletViewAnimator::addView(view, container, {"flip_page", "fade_in"}, 0.4, count);
    container->addSubview(above);
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>>{below, view, above}));
    EXPECT_EQ(view->frame(), container->bounds());
    EXPECT_EQ(view->alpha(), 1) << "the fade after the curl is dropped";
    clock.advanceAndRun(0.39);
    EXPECT_EQ(completions, 0);
    clock.advanceAndRun(0.01);
    EXPECT_EQ(completions, 1);

    TambletViewAnimator::removeView(view, {"flip_page"}, 0.4, count);
    EXPECT_EQ(view->superview(), nullptr);
    ASSERT_EQ(container->subviews().size(), 3u);
    auto empty = container->subviews()[1];
    EXPECT_NE(empty, view);
    EXPECT_EQ(empty->frame(), (CoreGraphics::Rect{0, 0, Width, Height}));
    clock.advanceAndRun(0.4);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(container->subviews(), (std::vector<std::shared_ptr<View>>{below, above}));
}

TEST_F(TambletViewAnimatorTest, WithoutNamesAtOnceAndWithoutAViewNever)
{
    TambletViewAnimator::addView(view, container, {"spin"}, 1, count);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(view->superview(), container);
    EXPECT_EQ(view->frame(), (CoreGraphics::Rect{5, 5, 10, 10})) << "left as it was";
    TambletViewAnimator::removeView(view, {}, 1, count);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(view->superview(), nullptr);

    TambletViewAnimator::addView(nullptr, container, {"fade_in"}, 0.25, count);
    TambletViewAnimator::addView(view, nullptr, {"fade_in"}, 0.25, count);
    TambletViewAnimator::addView(view, nullptr, {}, 0.25, count);
    TambletViewAnimator::removeView(nullptr, {"flip_page"}, 0.25, count);
    TambletViewAnimator::removeView(nullptr, {}, 0.25, count);
    clock.advanceAndRun(1);
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_EQ(view->alpha(), 1);
}

TEST_F(TambletViewAnimatorTest, ParallaxOnlyOnTheSeventhSystemWithParallaxOn)
{
    UIKit::registerClasses();
    struct Case {
        const char* systemVersion;
        bool parallaxEnabled;
        bool added;
    };
    const Case cases[] = {
        {"7.0", true, true}, {"7.0", false, false}, {"6.1", true, false}, {"5.1", true, false}};
    for (const Case& c : cases) {
        auto profile = System::DeviceProfile::tablet();
        profile.systemVersion = c.systemVersion;
        System::DeviceProfile::setCurrent(profile);
        TambletSessionManager::sharedManager()->setParallaxEnabled(c.parallaxEnabled);
        auto subject = std::make_shared<View>();
        auto foreign = std::make_shared<UIKit::MotionEffect>();
        subject->addMotionEffect(foreign);

        TambletViewAnimator::addParallax(subject, -12);
        std::string where = std::string(c.systemVersion) + (c.parallaxEnabled ? " with" : " without");
        ASSERT_EQ(subject->motionEffects().size(), c.added ? 2u : 1u) << where;
        TambletViewAnimator::removeParallax(subject);
        EXPECT_EQ(subject->motionEffects().size(), c.systemVersion[0] == '7' ? 0u : 1u) << where;
        if (!c.added)
            continue;
        subject->addMotionEffect(foreign);
        TambletViewAnimator::addParallax(subject, -12);
        auto group = std::dynamic_pointer_cast<UIKit::MotionEffectGroup>(subject->motionEffects().back());
        ASSERT_TRUE(group);
        ASSERT_EQ(group->motionEffects().size(), 2u);
        const char* keyPaths[] = {"center.x", "center.y"};
        for (int axis = 0; axis < 2; ++axis) {
            auto effect =
                std::dynamic_pointer_cast<UIKit::InterpolatingMotionEffect>(group->motionEffects()[axis]);
            ASSERT_TRUE(effect);
            EXPECT_EQ(effect->keyPath(), keyPaths[axis]);
            EXPECT_EQ(effect->type(), axis);
            EXPECT_EQ(effect->minimumRelativeValue(), Foundation::Value(-12));
            EXPECT_EQ(effect->maximumRelativeValue(), Foundation::Value(12));
        }
    }
}
