#include "platform/uikit/TreeDump.h"

#include "platform/foundation/Bundle.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace UIKit;
using CoreGraphics::Rect;
using nlohmann::json;

namespace {

// A view that shows a text and takes the keyboard.
struct Caption : Foundation::Named<Caption, "DumpTestCaption", View> {
    using Named::Named;
    std::string text;
    bool canBecomeFirstResponder() const override { return true; }
    void describe(Foundation::Dictionary& facts) const override
    {
        View::describe(facts);
        facts.set("text", text);
    }
};

struct Alert : Foundation::Named<Alert, "DumpTestAlert", View> {
    using Named::Named;
    void describe(Foundation::Dictionary& facts) const override
    {
        facts.set("alert", Foundation::Dictionary{{"title", "Ошибка"}, {"buttons", Foundation::Array{"OK"}}});
    }
};

struct TabsScreen : Foundation::Named<TabsScreen, "DumpTestScreen", ViewController> {
    void describe(Foundation::Dictionary& facts) const override { facts.set("selectedIndex", 2); }
};

std::shared_ptr<Caption> caption(const std::string& text, Rect frame)
{
    auto view = std::make_shared<Caption>(frame);
    view->text = text;
    return view;
}

} // namespace

TEST(TreeDump, WritesFramesInWindowCoordinatesWithEachViewsFacts)
{
    Testing::ManualClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 768, 1024});
    auto controller = std::make_shared<TabsScreen>();
    controller->setTitle("Сериалы");
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto root = controller->view(); // under the status bar: from y = 20
    registerClasses();
    std::string bundle = Testing::TestEnvironment::makeTempDir("bundle");
    std::filesystem::create_directory(bundle + "/nibs");
    std::ofstream(bundle + "/nibs/Panel_iPad.json") << R"({"objects": [{"class": "UIView", "tag": 7}]})";
    auto loaded = loadNibNamed(Foundation::Bundle::bundleWithPath(bundle), "Panel_iPad", nullptr);
    ASSERT_EQ(loaded.size(), 1u);
    auto panel = std::dynamic_pointer_cast<View>(loaded[0]);
    panel->setFrame({100, 50, 300, 200});
    panel->setBounds({0, 10, 300, 200}); // scrolled by 10 points
    panel->setAccessibilityLabel("panel");
    panel->setBackgroundColor(Color::redColor());
    panel->setAlpha(0.5);
    root->addSubview(panel);
    auto title = caption("Новые серии", {10, 20, 100, 30});
    panel->addSubview(title);
    ASSERT_TRUE(title->becomeFirstResponder());
    window->addSubview(std::make_shared<Alert>(Rect{200, 400, 300, 150}));

    json dump = json::parse(TreeDump::json(TreeDump::dump(nullptr)));

    EXPECT_EQ(dump["screen"], json::parse(R"({"width": 768, "height": 1024, "scale": 1})"));
    EXPECT_EQ(dump["statusBar"]["frame"], json::parse("[0, 0, 768, 20]"));
    ASSERT_EQ(dump["windows"].size(), 1u);
    const json& w = dump["windows"][0];
    EXPECT_EQ(w["class"], "UIWindow");
    EXPECT_EQ(w["key"], true);
    const json& r = w["subviews"][0];
    EXPECT_EQ(r["frame"], json::parse("[0, 20, 768, 1004]"));
    EXPECT_EQ(r["controller"],
              json::parse(R"({"class": "DumpTestScreen", "title": "Сериалы", "selectedIndex": 2})"));
    const json& p = r["subviews"][0];
    EXPECT_EQ(p["class"], "UIView");
    EXPECT_EQ(p["nib"], "Panel_iPad");
    EXPECT_EQ(p["frame"], json::parse("[100, 70, 300, 200]"));
    EXPECT_EQ(p["alpha"], 0.5);
    EXPECT_EQ(p["hidden"], false);
    EXPECT_EQ(p["tag"], 7);
    EXPECT_EQ(p["accessibilityLabel"], "panel");
    EXPECT_EQ(p["backgroundColor"], Color::redColor().description());
    const json& t = p["subviews"][0];
    EXPECT_EQ(t["class"], "DumpTestCaption");
    EXPECT_EQ(t["frame"], json::parse("[110, 80, 100, 30]"))
        << "window coordinates through the bounds origin";
    EXPECT_EQ(t["text"], "Новые серии");
    EXPECT_FALSE(t.contains("tag")) << "a zero tag is left out";
    EXPECT_EQ(dump["alerts"], json::parse(R"([{"title": "Ошибка", "buttons": ["OK"]}])"));
    EXPECT_EQ(dump["firstResponder"],
              json::parse(R"({"class": "DumpTestCaption", "window": 0, "path": "0/0/0"})"));
}

TEST(TreeDump, FindsOnlyTheTextsAPersonCanSee)
{
    Testing::ManualClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto clip = std::make_shared<View>(Rect{0, 0, 100, 100});
    clip->setClipsToBounds(true);
    window->addSubview(clip);
    clip->addSubview(caption("Сезон 1", {10, 10, 50, 20}));
    clip->addSubview(caption("Сезон 2 cut off", {150, 10, 50, 20}));
    auto hidden = caption("Сезон 3", {10, 200, 50, 20});
    hidden->setHidden(true);
    window->addSubview(hidden);
    window->addSubview(caption("Сезон 4", {10, 600, 50, 20})); // below the window's bounds
    auto transparent = caption("Сезон 5", {10, 300, 50, 20});
    transparent->setAlpha(0);
    window->addSubview(transparent);

    auto seen = TreeDump::viewsShowingText(nullptr, "Сезон");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<Caption>(seen[0])->text, "Сезон 1");
    EXPECT_EQ(TreeDump::visibleRect(*seen[0]), (Rect{10, 10, 50, 20}));
    EXPECT_TRUE(TreeDump::viewsShowingText(nullptr, "Сезон 2").empty());
}

TEST(TreeDump, TextsHiddenWholeBehindAnOpaqueViewOrWindowAreNotSeen)
{
    Testing::ManualClock clock;
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto screen = std::make_shared<View>(Rect{0, 0, 320, 480});
    screen->setBackgroundColor(Color::whiteColor());
    window->addSubview(screen);
    screen->addSubview(caption("Под заставкой", {10, 10, 100, 20}));
    screen->addSubview(caption("Наполовину", {10, 300, 100, 20}));
    screen->addSubview(caption("Под дымкой", {10, 400, 100, 20}));
    // Its own opaque child does not hide a view: it is part of what the view shows.
    auto row = caption("Строка", {0, 200, 320, 40});
    auto rowBackground = std::make_shared<View>(Rect{0, 0, 320, 40});
    rowBackground->setBackgroundColor(Color::blackColor());
    row->addSubview(rowBackground);
    screen->addSubview(row);

    auto splash = std::make_shared<View>(Rect{0, 0, 320, 100});
    splash->setBackgroundColor(Color::blackColor());
    window->addSubview(splash);
    auto half = std::make_shared<View>(Rect{0, 290, 60, 40}); // covers "Наполовину" in part
    half->setBackgroundColor(Color::blackColor());
    window->addSubview(half);
    auto haze = std::make_shared<View>(Rect{0, 380, 320, 100});
    haze->setBackgroundColor(Color::colorWithWhite(0, 0.4));
    window->addSubview(haze);

    auto texts = [] {
        std::vector<std::string> seen;
        for (const auto& view : TreeDump::viewsShowingText(nullptr, ""))
            seen.push_back(std::static_pointer_cast<Caption>(view)->text);
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"Наполовину", "Под дымкой", "Строка"}));

    // A see-through cover hides nothing; a later window with an opaque background hides what
    // lies under it, and a view off the screen is not seen at all.
    splash->setAlpha(0.5);
    const double screenHeight = Screen::mainScreen()->bounds().height();
    auto sheet = std::make_shared<Window>(Rect{0, 180, 320, screenHeight});
    sheet->setBackgroundColor(Color::whiteColor());
    sheet->makeKeyAndVisible();
    sheet->addSubview(caption("Лист", {10, 10, 100, 20}));
    auto beyond = caption("За экраном", {10, screenHeight - 100, 100, 20}); // below the screen
    sheet->addSubview(beyond);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Лист", "Под заставкой"}));
    EXPECT_FALSE(TreeDump::visibleRect(*beyond));
    EXPECT_EQ(std::static_pointer_cast<Caption>(TreeDump::visibleViews(nullptr).front())->text, "Лист");
}
