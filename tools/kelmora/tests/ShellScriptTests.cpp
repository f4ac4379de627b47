// Reading the shell's scripts: each action's line and what it takes, and a wrong line named
// with the file, the line and why.
#include "tools/kelmora/ShellScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using Action = ShellScript::Action;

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
                                     "await Новые серии",
                                     "walk.txt", &error);
    ASSERT_TRUE(script) << error;
    const auto& steps = script->steps();
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[0].action, Action::TapLabel);
    EXPECT_EQ(steps[0].text, "Войти в аккаунт");
    EXPECT_EQ(steps[1].action, Action::TapTags);
    EXPECT_EQ(steps[1].text, "3/12/-1");
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[2].action, Action::TapPoint);
    EXPECT_EQ(steps[2].point, (CoreGraphics::Point{10.5, 200}));
    EXPECT_EQ(steps[3].text, "Дом\n\\x");
    EXPECT_EQ(steps[4].action, Action::Alert);
    EXPECT_EQ(steps[5].orientation, UIKit::DeviceOrientationLandscapeLeft);
    EXPECT_EQ(steps[6].seconds, 0.5);
    EXPECT_EQ(steps[7].action, Action::Snapshot);
    EXPECT_EQ(steps[8].action, Action::Expect);
    EXPECT_EQ(steps[8].source, "expect Новые серии");
    EXPECT_EQ(steps[9].action, Action::Await);
    EXPECT_EQ(steps[9].text, "Новые серии");
}

TEST(ShellScriptTest, AWrongLineIsNamedWithWhy)
{
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"press OK", "unknown action \"press\""},
        {"tap", "tap needs an argument"},
        {"tap @10", "tap @X,Y takes a point"},
        {"tap #3/x", "whole-number tags"},
        {"rotate sideways", "rotate takes portrait, upside-down, landscape-left or landscape-right"},
        {"wait -1", "wait takes a number of seconds"},
        {"wait soon", "wait takes a number of seconds"},
        {"snapshot ../up", "without /"},
        {"expect", "expect needs an argument"},
        {"await", "await needs an argument"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ShellScript::parse(std::string("wait 1\n") + c.line + "\n", "s.txt", &error)) << c.line;
        EXPECT_THAT(error, HasSubstr("s.txt:2: ")) << c.line;
        EXPECT_THAT(error, HasSubstr(c.why)) << c.line;
    }
}
