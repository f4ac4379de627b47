// The shell's scripts: each action's line and what it takes, a wrong line named with the file,
// the line and why (quoting no more than the start of a long line), a long script kept as its
// actions' lines; and scripts run in a window: a tap on a title, swipes and scrolls on the view
// under a target, texts counted only where a person can see them, and labels found by expect
// and await as by a tap.
#include "tools/kelmora/ShellScript.h"

#include "platform/foundation/Object.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Action = ShellScript::Action;
using Direction = ShellScript::Direction;
using Kind = ShellScript::Target::Kind;
using CoreGraphics::Point;
using CoreGraphics::Rect;

namespace {

std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ShellScriptTest, ReadsOneActionALineSkippingBlanksAndComments)
{
    std::string error;
    auto script = ShellScript::parse("# start\n"
                                     "tap Войти в аккаунт\r\n"
                                     "tap #3/12/-1\n"
                                     "   \n"
                                     "tap @10.5,200\n"
                                     "type Дом\\n\\\\x\n"
                                     "alert Повторить\n"
                                     "rotate landscape-left\n"
                                     "wait 0.5\n"
                                     "snapshot after-login\n"
                                     "expect Новые серии\n"
                                     "await Новые серии\n"
                                     "swipe left Сезон 2\n"
                                     "swipe up\n"
                                     "scroll down 300 @384,600\n"
                                     "scroll right 40.5 #7",
                                     "walk.txt", &error);
    ASSERT_TRUE(script) << error;
    const auto steps = script->steps();
    ASSERT_EQ(steps.size(), 14u);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[0].action, Action::Tap);
    EXPECT_EQ(steps[0].target.kind, Kind::Text);
    EXPECT_EQ(steps[0].target.text, "Войти в аккаунт");
    EXPECT_EQ(steps[1].target.kind, Kind::Tags);
    EXPECT_EQ(steps[1].target.text, "3/12/-1");
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[2].target.kind, Kind::Point);
    EXPECT_EQ(steps[2].target.point, (Point{10.5, 200}));
    EXPECT_EQ(steps[3].text, "Дом\n\\x");
    EXPECT_EQ(steps[4].action, Action::Alert);
    EXPECT_EQ(steps[5].orientation, UIKit::DeviceOrientationLandscapeLeft);
    EXPECT_EQ(steps[6].seconds, 0.5);
    EXPECT_EQ(steps[7].action, Action::Snapshot);
    EXPECT_EQ(steps[8].action, Action::Expect);
    EXPECT_EQ(steps[8].source, "expect Новые серии");
    EXPECT_EQ(steps[9].action, Action::Await);
    EXPECT_EQ(steps[9].text, "Новые серии");
    EXPECT_EQ(steps[10].action, Action::Swipe);
    EXPECT_EQ(steps[10].direction, Direction::Left);
    EXPECT_EQ(steps[10].target.text, "Сезон 2");
    EXPECT_EQ(steps[11].direction, Direction::Up);
    EXPECT_EQ(steps[11].target.kind, Kind::Screen);
    EXPECT_EQ(steps[12].action, Action::Scroll);
    EXPECT_EQ(steps[12].direction, Direction::Down);
    EXPECT_EQ(steps[12].points, 300);
    EXPECT_EQ(steps[12].target.point, (Point{384, 600}));
    EXPECT_EQ(steps[13].direction, Direction::Right);
    EXPECT_EQ(steps[13].points, 40.5);
    EXPECT_EQ(steps[13].target.kind, Kind::Tags);
}

TEST(ShellScriptTest, AWrongLineIsNamedWithWhy)
{
    struct Case {
        std::string line;
        std::string why;
    };
    const Case cases[] = {
        {"press OK", "unknown action \"press\""},
        {"tap", "tap needs an argument"},
        {"tap @10", "tap @X,Y is a point in screen points"},
        {"tap #3/x", "whole-number tags"},
        {"swipe", "swipe needs an argument"},
        {"swipe sideways", "swipe takes up, down, left or right"},
        {"swipe up #x", "swipe #TAG/TAG/... takes whole-number tags"},
        {"scroll down", "scroll takes up, down, left or right, a number of points"},
        {"scroll down -5 Сезон 2", "scroll takes up, down"},
        {"scroll up 300 @1", "scroll @X,Y is a point"},
        {"rotate sideways", "rotate takes portrait, upside-down, landscape-left or landscape-right"},
        {"wait -1", "wait takes a number of seconds"},
        {"wait soon", "wait takes a number of seconds"},
        {"snapshot ../up", "without /"},
        {"expect", "expect needs an argument"},
        {"await", "await needs an argument"},
        {"type " + std::string(ShellScript::MaxLineBytes, 'a'), "the line is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ShellScript::parse("wait 1\n" + c.line + "\n", "s.txt", &error)) << c.line.substr(0, 40);
        EXPECT_THAT(error, StartsWith("s.txt:2: ")) << c.line.substr(0, 40);
        EXPECT_THAT(error, HasSubstr(c.why)) << c.line.substr(0, 40);
    }
}

TEST(ShellScriptTest, MessagesQuoteNoMoreThanTheFirst200CharactersOfALine)
{
    std::string error;
    EXPECT_FALSE(ShellScript::parse("wait 1\n" + std::string(3000, 'x') + " now\n", "s.txt", &error));
    EXPECT_THAT(error,
                StartsWith("s.txt:2: unknown action \"" + std::string(200, 'x') + "…\" (the actions: "));
    EXPECT_LT(error.size(), 400u);

    // A failing action: the line and the text it looked for, both cut.
    Testing::ManualClock clock;
    auto window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    const std::string text = repeated("я", 3000);
    auto script = ShellScript::parse("\nexpect " + text + "\n", "s.txt", &error);
    ASSERT_TRUE(script) << error;
    UIKit::TouchDriver driver;
    auto failed = script->run(driver, [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "s.txt:2: expect " + repeated("я", 193) + "…: no visible view shows \"" +
                           repeated("я", 200) + "…\"");
}

// Whether the text holds a byte a terminal takes as a command, or one that is not text.
bool holdsControlBytes(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte >= 0xF5;
    });
}

// A script's line reaches the terminal only escaped: a binary script or one with escape
// sequences cannot clear the screen, recolour it or retitle the window.
TEST(ShellScriptTest, MessagesQuoteControlCharactersAndStrayBytesEscaped)
{
    std::string error;
    EXPECT_FALSE(ShellScript::parse("\x1b[2J\xff\x01 now\n", "s.txt", &error));
    EXPECT_THAT(error, StartsWith("s.txt:1: unknown action \"\\x1b[2J\\xff\\x01\" (the actions: "));
    EXPECT_FALSE(holdsControlBytes(error)) << error;

    Testing::ManualClock clock;
    auto window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    auto script = ShellScript::parse("expect \x1b]0;owned\x07 \xfe Сезон\n", "s.txt", &error);
    ASSERT_TRUE(script) << error;
    UIKit::TouchDriver driver;
    auto failed = script->run(driver, [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, "s.txt:1: expect \\x1b]0;owned\\x07 \\xfe Сезон: no visible view shows "
                       "\"\\x1b]0;owned\\x07 \\xfe Сезон\"");
}

long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ShellScriptTest, ALongScriptKeepsOnlyItsActionsLines)
{
    // 25 MB of script: kept whole, with a step for each action, 25 MB of actions took over a
    // gigabyte. Here 360,000 actions (2.5 MB of lines; a step each, kept, would pass the bound
    // several times over) and 22 MB of comments in long lines, which are not kept.
    const std::string path = Testing::TestEnvironment::makeTempDir("script") + "/long.txt";
    {
        const std::string actions = repeated("wait 0\n", 10000);
        const std::string comment = "# " + std::string(ShellScript::MaxLineBytes - 3, 'x') + "\n";
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(file);
        for (int i = 0; i < 36; ++i) {
            ASSERT_EQ(std::fwrite(actions.data(), 1, actions.size(), file), actions.size());
            for (int j = 0; j < 10; ++j)
                ASSERT_EQ(std::fwrite(comment.data(), 1, comment.size(), file), comment.size());
        }
        std::fclose(file);
    }
    const long before = peakKilobytes();
    std::string error;
    auto script = ShellScript::load(path, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kB more at the peak";

    std::string missing;
    EXPECT_FALSE(ShellScript::load(path + ".none", &missing));
    EXPECT_EQ(missing, "cannot read the script " + path + ".none: No such file or directory");
}

// A screen of rows in a scroll view, with a button above it, on the manual clock.
class ShellScriptRunTest : public testing::Test {
protected:
    struct Receiver : Foundation::Object {
        int taps = 0;
    };

    void SetUp() override
    {
        Rect screen = UIKit::Screen::mainScreen()->bounds();
        window = std::make_shared<UIKit::Window>(screen);
        window->makeKeyAndVisible();
        list = Foundation::Object::create<UIKit::ScrollView>(screen);
        list->setContentSize({screen.width(), 100 * kRows});
        window->addSubview(list);
        for (int i = 0; i < kRows; ++i) {
            auto row = std::make_shared<UIKit::Label>(Rect{20, 100.0 * i, 300, 40});
            row->setText("Строка " + std::to_string(i));
            list->addSubview(row);
        }
        button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
        button->setFrame({screen.width() - 220, 20, 200, 44});
        button->setTitle("Войти", UIKit::ControlStateNormal);
        button->setBackgroundColor(UIKit::Color::whiteColor());
        window->addSubview(button);
        button->addTarget(receiver, Runtime::actionOf<Receiver>([](Receiver& r, auto) { ++r.taps; }),
                          UIKit::ControlEventTouchUpInside);
    }

    // Nothing when the script ran through, else its failure.
    std::optional<std::string> run(const std::string& text)
    {
        std::string error;
        auto script = ShellScript::parse(text, "s.txt", &error);
        if (!script)
            return "wrong script: " + error;
        return script->run(driver, [](const std::string&) { return std::nullopt; });
    }

    static constexpr int kRows = 60;
    Testing::ManualClock clock;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ScrollView> list;
    std::shared_ptr<UIKit::Button> button;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    UIKit::TouchDriver driver;
};

TEST_F(ShellScriptRunTest, ATapFindsAButtonByTheTitleItShows)
{
    EXPECT_EQ(run("tap Войти\ntap Строка 3\n"), std::nullopt);
    EXPECT_EQ(receiver->taps, 1);
    EXPECT_EQ(run("tap Выйти\n"), "s.txt:1: tap Выйти: no visible view is labelled or shows \"Выйти\"");
    button->setAccessibilityLabel("Вход");
    EXPECT_EQ(run("tap Вход\n"), std::nullopt) << "the accessibility label still counts";
    EXPECT_EQ(receiver->taps, 2);
}

// A button whose picture draws its name (the store sheet's Done) shows no title: its
// accessibility label names it, for expect and await as for a tap.
TEST_F(ShellScriptRunTest, ExpectAndAwaitFindAViewByItsAccessibilityLabelAsATapDoes)
{
    button->setTitle("", UIKit::ControlStateNormal);
    button->setAccessibilityLabel("Done");
    EXPECT_EQ(run("expect Done\nawait Done\ntap Done\n"), std::nullopt);
    EXPECT_EQ(receiver->taps, 1);
    button->setHidden(true);
    EXPECT_EQ(run("expect Done\n"), "s.txt:1: expect Done: no visible view shows \"Done\"");
}

TEST_F(ShellScriptRunTest, ScrollAndSwipeMoveTheScrollViewUnderTheTarget)
{
    EXPECT_EQ(run("expect Строка 5\n"), std::nullopt);
    EXPECT_EQ(run("expect Строка 25\n"), "s.txt:1: expect Строка 25: no visible view shows \"Строка 25\"");

    EXPECT_EQ(run("scroll down 1500 Строка 5\nexpect Строка 25\n"), std::nullopt);
    EXPECT_EQ(list->contentOffset(), (Point{0, 1500}));
    EXPECT_EQ(run("scroll up 500 @100,300\n"), std::nullopt);
    EXPECT_EQ(list->contentOffset(), (Point{0, 1000}));
    EXPECT_EQ(run("scroll left 10 Строка 12\n"), "s.txt:1: scroll left 10 Строка 12: nothing under 170,220 "
                                                 "scrolls left");

    // A flick: the finger travels half the screen and the content flies on beyond it.
    const double half = UIKit::Screen::mainScreen()->bounds().height() / 2;
    EXPECT_EQ(run("swipe up\n"), std::nullopt);
    const double flung = list->contentOffset().y;
    EXPECT_NEAR(flung, 1000 + half, 2);
    EXPECT_EQ(run("wait 10\n"), std::nullopt);
    EXPECT_GT(list->contentOffset().y, flung) << "decelerating on";
    EXPECT_EQ(run("swipe down #5\n"), "s.txt:1: swipe down #5: no view tagged 5 below its window");
}

TEST_F(ShellScriptRunTest, TextsUnderAnOpaqueViewAreNotSeenNorTapped)
{
    // What the launch splash does: a screen-sized opaque view in front of everything.
    auto splash = std::make_shared<UIKit::View>(window->bounds());
    splash->setBackgroundColor(UIKit::Color::blackColor());
    window->addSubview(splash);
    EXPECT_EQ(run("expect Строка 1\n"), "s.txt:1: expect Строка 1: no visible view shows \"Строка 1\"");
    EXPECT_EQ(run("tap Войти\n"), "s.txt:1: tap Войти: no visible view is labelled or shows \"Войти\"");
    EXPECT_EQ(receiver->taps, 0);

    splash->setAlpha(0.5); // fading away: what is under it shows through, but a finger lands on it
    EXPECT_EQ(run("expect Строка 1\ntap Войти\n"), std::nullopt);
    EXPECT_EQ(receiver->taps, 0);
    splash->removeFromSuperview();
    EXPECT_EQ(run("tap Войти\n"), std::nullopt);
    EXPECT_EQ(receiver->taps, 1);
}

} // namespace
