#include "platform/uikit/Nib.h"
#include "platform/uikit/NibLoader.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Outlet.h"
#include "platform/runtime/Messages.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

std::vector<std::string> s_journal;

// A control as small as a nib needs: actions per event, fired by the test.
class TestControl : public Foundation::Named<TestControl, "NibTestControl", View> {
public:
    void addAction(std::string_view event, NibAction action)
    {
        m_actions.emplace_back(event, std::move(action));
    }
    void sendActionsForEvent(std::string_view event)
    {
        for (const auto& [name, action] : m_actions)
            if (name == event)
                action(self<Foundation::Object>());
    }

private:
    std::vector<std::pair<std::string, NibAction>> m_actions;
};

// Journals its coder and awake calls and the setting of its "partner" outlet, by tag.
class JournalView : public Foundation::Named<JournalView, "NibTestJournalView", View> {
public:
    std::weak_ptr<View> partner;

    void note(const std::string& what) { s_journal.push_back(what + " " + std::to_string(tag())); }
    void initWithCoder() override { note("init"); }
    void awakeFromNib() override { note("awake"); }
};

class FocusView : public Foundation::Named<FocusView, "NibTestFocusView", View> {
public:
    bool canBecomeFirstResponder() const override { return true; }
};

class TestScreen : public Foundation::Named<TestScreen, "NibTestScreen", ViewController> {
public:
    using Named::Named;
    std::weak_ptr<View> panel;
    // An outlet member: no registration.
    Foundation::Outlet<TestControl> control{this, "control"};
    std::vector<std::string> received;

    void viewDidLoad() override
    {
        s_journal.push_back(panel.lock() ? "viewDidLoad with panel" : "viewDidLoad");
    }
};

void registerTestClasses()
{
    registerClasses();
    registerNibClass<TestControl>();
    registerNibClass<JournalView>();
    registerNibClass<TestScreen>();
    registerNibActionConnector<TestControl>(
        [](TestControl& control, std::string_view event, NibAction action) {
            if (event != "touchUpInside")
                return false;
            control.addAction(event, std::move(action));
            return true;
        });
    Runtime::registerOutlet(
        JournalView::staticClassName(), "partner",
        Runtime::outletOf<JournalView, View>([](JournalView& view, std::shared_ptr<View> partner) {
            view.note("outlet");
            view.partner = partner;
        }));
    Runtime::registerOutlet(
        TestScreen::staticClassName(), "panel",
        Runtime::outletOf<TestScreen, View>([](TestScreen& screen, std::shared_ptr<View> view) {
            s_journal.push_back("owner panel");
            screen.panel = view;
        }));
    for (const char* action : {"closeClicked:", "copy:"})
        Runtime::registerAction(TestScreen::staticClassName(), action,
                                Runtime::actionOf<TestScreen>([action](TestScreen& screen, auto sender) {
                                    screen.received.push_back(action + std::string(" ") +
                                                              std::string(sender->className()));
                                }));
}

class NibTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        s_journal.clear();
        m_folder = Testing::TestEnvironment::makeTempDir("bundle");
        std::filesystem::create_directory(m_folder + "/nibs");
        m_bundle = Foundation::Bundle::bundleWithPath(m_folder);
    }

    void writeNib(const std::string& name, const std::string& json)
    {
        std::ofstream(m_folder + "/nibs/" + name + ".json") << json;
    }

    std::string m_folder;
    std::shared_ptr<Foundation::Bundle> m_bundle;
};

// The example of the loader's description, with a custom class, nested views and both kinds of
// action target.
constexpr const char* ScreenNib = R"({
  "owner": {"outlets": {"view": "root", "panel": "panel", "control": "close"}},
  "objects": [
    {"class": "NibTestJournalView", "id": "root", "tag": 1, "frame": [0, 20, 320, 460],
     "autoresizingMask": ["flexibleWidth", "flexibleHeight"], "backgroundColor": "#1A2B3C",
     "outlets": {"partner": "panel"},
     "subviews": [
       {"class": "NibTestJournalView", "id": "panel", "tag": 2, "frame": [10, 10, 300, 100], "alpha": 0.5,
        "clipsToBounds": true, "contentMode": "center", "backgroundColor": "#FF000080",
        "subviews": [{"class": "UIView", "tag": 4, "hidden": true, "userInteractionEnabled": false,
                      "accessibilityLabel": "Заголовок"}]},
       {"class": "NibTestControl", "id": "close", "tag": 3, "frame": [276, 0, 44, 44],
        "actions": [{"event": "touchUpInside", "target": "File's Owner", "action": "closeClicked:"},
                    {"event": "touchUpInside", "target": "First Responder", "action": "copy:"}]}]},
    {"class": "NibTestJournalView", "tag": 5, "outlets": {"partner": "root"}}
  ]
})";

} // namespace

TEST_F(NibTest, MakesTheObjectsSetsTheirPropertiesWiresThemAndThenAwakesThemInDocumentOrder)
{
    writeNib("Screen", ScreenNib);
    auto owner = std::make_shared<TestScreen>();
    auto objects = loadNibNamed(m_bundle, "Screen", owner);

    EXPECT_EQ(s_journal, (std::vector<std::string>{"init 2", "init 1", "init 5", "owner panel", "outlet 1",
                                                   "outlet 5", "awake 1", "awake 2", "awake 5"}))
        << "a view hears initWithCoder after its subviews, every outlet is set before the first awakeFromNib";

    ASSERT_EQ(objects.size(), 2u);
    auto root = std::dynamic_pointer_cast<JournalView>(objects[0]);
    ASSERT_TRUE(root);
    EXPECT_EQ(owner->view(), root);
    EXPECT_EQ(std::dynamic_pointer_cast<JournalView>(objects[1])->partner.lock(), root);
    ASSERT_EQ(root->subviews().size(), 2u);
    auto panel = root->subviews()[0];
    auto control = std::dynamic_pointer_cast<TestControl>(root->subviews()[1]);
    EXPECT_EQ(owner->panel.lock(), panel);
    EXPECT_EQ(root->partner.lock(), panel);
    EXPECT_EQ(owner->control(), control);

    EXPECT_EQ(root->frame(), (Rect{0, 20, 320, 460}));
    EXPECT_EQ(root->autoresizingMask(), ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    EXPECT_EQ(root->backgroundColor(), Color::colorWithRed(0x1A / 255.0, 0x2B / 255.0, 0x3C / 255.0, 1));
    EXPECT_EQ(panel->alpha(), 0.5);
    EXPECT_TRUE(panel->clipsToBounds());
    EXPECT_EQ(panel->contentMode(), ViewContentMode::Center);
    EXPECT_EQ(panel->backgroundColor(), Color::colorWithRed(1, 0, 0, 0x80 / 255.0));
    auto caption = panel->viewWithTag(4);
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isHidden());
    EXPECT_FALSE(caption->isUserInteractionEnabled());
    EXPECT_EQ(caption->accessibilityLabel(), "Заголовок");
    EXPECT_EQ(Nib::nibNameOfObject(*caption), "Screen");
    EXPECT_EQ(Nib::nibNameOfObject(*owner), "") << "the owner was not made by the nib";

    // The first responder's action goes up its chain: the focused view, the root view, the
    // root's controller (the owner), which has it.
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->addSubview(root);
    auto focus = std::make_shared<FocusView>();
    root->addSubview(focus);
    ASSERT_TRUE(focus->becomeFirstResponder());
    control->sendActionsForEvent("touchUpInside");
    EXPECT_EQ(owner->received,
              (std::vector<std::string>{"closeClicked: NibTestControl", "copy: NibTestControl"}));
}

TEST_F(NibTest, AFileThatDoesNotReadIsAnErrorNamingTheNibAndTheKeyAndLeavesTheOwnerAlone)
{
    struct Case {
        std::string objects;
        int code;
        std::string description;
        std::string ownerOutlets = R"({"view": "root", "panel": "root"})";
    };
    const Case cases[] = {
        {R"([{"class": "UIView", "id": "root", "subviews": [{"class": "UIFancyView"}]}])",
         NibErrorUnknownClass, R"(nib "Broken", objects[0].subviews[0]: unknown class "UIFancyView")"},
        {R"([{"class": "UIView", "id": "root"}, {"class": "UIResponder"}])", NibErrorUnknownClass,
         R"(nib "Broken", objects[1]: class "UIResponder" is not one a nib may create)"},
        {R"([{"class": "UIView", "id": "root", "txt": "Серия"}])", NibErrorUnknownKey,
         R"(nib "Broken", objects[0]: UIView has no property "txt" a nib can set)"},
        {R"([{"class": "UIView", "id": "root", "backgroundColor": "#12345"}])", NibErrorInvalidValue,
         R"(nib "Broken", objects[0]: "backgroundColor" expects a colour: "#RRGGBB", "#RRGGBBAA" or a name such as "whiteColor")"},
        {R"([{"class": "UIView", "id": "root", "frame": [0, 0, 10]}])", NibErrorInvalidValue,
         R"(nib "Broken", objects[0]: "frame" expects a rectangle: [x, y, width, height])"},
        {R"([{"class": "UIView", "id": "root", "autoresizingMask": ["flexibleDepth"]}])",
         NibErrorInvalidValue,
         R"(nib "Broken", objects[0]: "autoresizingMask" expects one of "flexibleLeftMargin" "flexibleWidth" )"
         R"("flexibleRightMargin" "flexibleTopMargin" "flexibleHeight" "flexibleBottomMargin")"},
        {R"([{"class": "UIView", "id": "root", "tag": 1.5}])", NibErrorInvalidValue,
         R"(nib "Broken", objects[0]: "tag" expects an integer)"},
        {R"([{"class": "UIView", "id": "root"}])", NibErrorUnknownKey,
         R"(nib "Broken", owner.outlets: File's Owner (NibTestScreen) has no outlet "tableView")",
         R"({"view": "root", "tableView": "root"})"},
        {R"([{"class": "UIView", "id": "root"}])", NibErrorInvalidValue,
         R"(nib "Broken", owner.outlets: File's Owner (NibTestScreen)'s outlet "control" cannot hold a UIView)",
         R"({"view": "root", "control": "root"})"},
        {R"([{"class": "UIView", "id": "root", "outlets": {"delegate": "root"}}])", NibErrorUnknownKey,
         R"(nib "Broken", objects[0].outlets: UIView has no outlet "delegate")"},
        {R"([{"class": "UIView", "id": "root", "subviews": [{"class": "NibTestControl", "actions": [)"
         R"({"event": "touchUpInside", "target": "nowhere", "action": "closeClicked:"}]}]}])",
         NibErrorMalformed,
         R"(nib "Broken", objects[0].subviews[0].actions[0].target: no object has the id "nowhere")"},
        {R"([{"class": "NibTestControl", "id": "root", "actions": [)"
         R"({"event": "touchUpInside", "target": "File's Owner", "action": "open:"}]}])",
         NibErrorUnknownKey,
         R"(nib "Broken", objects[0].actions[0]: File's Owner (NibTestScreen) has no action "open:")"},
        {R"([{"class": "NibTestControl", "id": "root", "actions": [)"
         R"({"event": "valueChanged", "target": "First Responder", "action": "copy:"}]}])",
         NibErrorUnknownKey,
         R"(nib "Broken", objects[0].actions[0]: NibTestControl has no event "valueChanged")"},
        {R"([{"class": "UIView", "id": "root", "actions": [)"
         R"({"event": "touchUpInside", "target": "File's Owner", "action": "closeClicked:"}]}])",
         NibErrorUnknownKey, R"(nib "Broken", objects[0].actions[0]: UIView sends no actions)"},
        {R"([{"class": "UIViewController", "id": "root", "subviews": [{"class": "UIView"}]}])",
         NibErrorMalformed, R"(nib "Broken", objects[0]: UIViewController is no view: it has no subviews)"},
        {R"([{"class": "UIView", "id": "root"}, {"class": "UIView", "id": "root"}])", NibErrorMalformed,
         R"(nib "Broken", objects[1].id: a second object with the id "root")"},
        {R"([{"class": "UIView", "id": "root", "outlets": {"partner": "First Responder"}}])",
         NibErrorMalformed,
         R"(nib "Broken", objects[0].outlets.partner: an outlet cannot name the first responder)"},
        {R"([{"class": "UIView", "id": "root"})", NibErrorMalformed, R"(nib "Broken": not JSON: )"},
        {R"([{"class": "UIView", "id": "root", "x": )" + std::string(70, '[') + std::string(70, ']') + "}]",
         NibErrorMalformed, R"(nib "Broken": nested deeper than 64)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        // A bundle of its own per case: a nib that reads is kept by bundle and name.
        std::string folder = Testing::TestEnvironment::makeTempDir("case" + std::to_string(index++));
        std::filesystem::create_directory(folder + "/nibs");
        std::ofstream(folder + "/nibs/Broken.json")
            << R"({"owner": {"outlets": )" + c.ownerOutlets + R"(}, "objects": )" + c.objects + "}";
        auto owner = std::make_shared<TestScreen>();
        Foundation::ErrorPtr error;
        if (auto nib = Nib::nibWithNibName("Broken", Foundation::Bundle::bundleWithPath(folder), &error)) {
            EXPECT_FALSE(nib->instantiateWithOwner(owner, {}, &error));
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), NibErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->localizedDescription().substr(0, c.description.size()), c.description);
        EXPECT_FALSE(owner->isViewLoaded());
        EXPECT_FALSE(owner->panel.lock());
    }
    EXPECT_TRUE(s_journal.empty()) << "no outlet of the owner was set";
}

TEST_F(NibTest, ThePlatformsLoadingCallsRaise)
{
    auto raised = [](const std::function<void()>& load) {
        try {
            load();
        } catch (const Foundation::Exception& e) {
            EXPECT_EQ(e.name(), Foundation::InternalInconsistencyException);
            return e.reason();
        }
        return std::string("nothing raised");
    };
    std::string missing =
        "Could not load NIB in bundle: 'NSBundle <" + m_folder + "> (loaded)' with name 'Missing'";
    EXPECT_EQ(raised([&] { loadNibNamed(m_bundle, "Missing", nullptr); }), missing);
    EXPECT_EQ(raised([&] { std::make_shared<ViewController>("Missing", m_bundle)->view(); }), missing);

    writeNib("NoView", R"({"objects": [{"class": "UIView"}]})");
    EXPECT_EQ(
        raised([&] { std::make_shared<ViewController>("NoView", m_bundle)->view(); }),
        R"(-[UIViewController _loadViewFromNibNamed:bundle:] loaded the "NoView" nib but the view outlet was not set.)");

    writeNib("Unknown",
             R"({"objects": [{"class": "UIFancyView", "id": "v"}], "owner": {"outlets": {"view": "v"}}})");
    EXPECT_EQ(raised([&] { loadNibNamed(m_bundle, "Unknown", nullptr); }),
              R"(nib "Unknown", objects[0]: unknown class "UIFancyView")");
    EXPECT_EQ(raised([&] { std::make_shared<ViewController>("Unknown", m_bundle)->view(); }),
              R"(nib "Unknown", objects[0]: unknown class "UIFancyView")")
        << "a controller never gets a plain view in place of its nib's";
    writeNib("NoOutlet", R"({"objects": [{"class": "UIView", "id": "v"}],
                             "owner": {"outlets": {"view": "v", "searchField": "v"}}})");
    EXPECT_EQ(raised([&] { std::make_shared<TestScreen>("NoOutlet", m_bundle)->view(); }),
              R"(nib "NoOutlet", owner.outlets: File's Owner (NibTestScreen) has no outlet "searchField")");

    // Without a loader, or with one that answers nothing, the nib is just as lost.
    struct Silent : NibLoader {
        bool nibExists(const std::string&, const std::shared_ptr<Foundation::Bundle>&) const override
        {
            return true;
        }
        std::optional<Objects> loadNibNamed(const std::string&, const std::shared_ptr<Foundation::Object>&,
                                            const std::shared_ptr<Foundation::Bundle>&) override
        {
            return std::nullopt;
        }
    };
    auto fileLoader = NibLoader::sharedLoader();
    const std::string lost =
        R"(-[UIViewController _loadViewFromNibNamed:bundle:] could not load the "NibTestScreen" nib for NibTestScreen.)";
    NibLoader::setSharedLoader(std::make_shared<Silent>());
    EXPECT_EQ(raised([&] { std::make_shared<TestScreen>()->view(); }), lost);
    NibLoader::setSharedLoader(nullptr);
    EXPECT_EQ(raised([&] { std::make_shared<TestScreen>("NibTestScreen")->view(); }), lost);
    EXPECT_NO_THROW(std::make_shared<TestScreen>()->view()) << "no nib asked for: a plain view";
    NibLoader::setSharedLoader(fileLoader);
}

TEST_F(NibTest, AControllerLoadsTheNibNamedAfterItsClassWhenItsViewIsFirstAsked)
{
    Foundation::Bundle::setMainBundlePath(m_folder);
    writeNib("NibTestScreen", ScreenNib);
    auto screen = std::make_shared<TestScreen>();
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(s_journal.empty()) << "nothing loads before the view is asked for";

    auto view = screen->view();
    EXPECT_EQ(view->tag(), 1);
    EXPECT_EQ(s_journal.back(), "viewDidLoad with panel") << "the nib's outlets are set before viewDidLoad";
    EXPECT_EQ(Nib::nibNameOfObject(*view), "NibTestScreen");

    s_journal.clear();
    std::make_shared<ViewController>()->view();
    EXPECT_TRUE(s_journal.empty()) << "a class without a nib of its name gets a plain view";
}

TEST_F(NibTest, ANibIsReadOnceAndKept)
{
    writeNib("Cell", R"({"objects": [{"class": "UIView", "tag": 7}]})");
    auto first = loadNibNamed(m_bundle, "Cell", nullptr);
    writeNib("Cell", "this file is no longer read");
    auto second = loadNibNamed(m_bundle, "Cell", nullptr);

    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]) << "each instantiation makes new objects";
    EXPECT_EQ(std::dynamic_pointer_cast<View>(second[0])->tag(), 7);

    std::filesystem::remove(m_folder + "/nibs/Cell.json");
    EXPECT_TRUE(Nib::nibExists("Cell", m_bundle));
    EXPECT_FALSE(Nib::nibExists(
        "Cell", Foundation::Bundle::bundleWithPath(Testing::TestEnvironment::makeTempDir("other"))))
        << "kept per bundle";
}
