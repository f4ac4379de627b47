#include "platform/foundation/Bundle.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationMain.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "testing/TestBundle.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

const char* stateName(ApplicationState state)
{
    switch (state) {
    case ApplicationState::Active:
        return "active";
    case ApplicationState::Inactive:
        return "inactive";
    case ApplicationState::Background:
        return "background";
    }
    return "?";
}

// Writes each call with the state the application is in during it.
struct RecordingApplicationDelegate : ApplicationDelegate {
    std::vector<std::string>* journal = nullptr;
    void note(Application& application, const std::string& what)
    {
        journal->push_back(what + " (" + stateName(application.applicationState()) + ")");
    }
    bool application(Application& a, const Foundation::Dictionary& options) override
    {
        note(a, "launch " + options[ApplicationLaunchOptionsURLKey].stringValue());
        return true;
    }
    void applicationDidBecomeActive(Application& a) override { note(a, "didBecomeActive"); }
    void applicationWillResignActive(Application& a) override { note(a, "willResignActive"); }
    void applicationDidEnterBackground(Application& a) override { note(a, "didEnterBackground"); }
    void applicationWillEnterForeground(Application& a) override { note(a, "willEnterForeground"); }
    void applicationWillTerminate(Application& a) override { note(a, "willTerminate"); }
};

// The three platform singletons as seen from an exit handler.
struct WatchedSingletons {
    std::weak_ptr<Application> application;
    std::weak_ptr<Screen> screen;
    std::weak_ptr<Device> device;
};

WatchedSingletons& watchedSingletons()
{
    static Foundation::NoDestructor<WatchedSingletons> s_watched;
    return *s_watched;
}

// Registered before the singletons are made, it runs after the statics made later are destroyed:
// the exit code tells which of them were gone by then.
void checkSingletonsAtExit()
{
    const WatchedSingletons& watched = watchedSingletons();
    std::_Exit((watched.application.expired() ? 1 : 0) | (watched.screen.expired() ? 2 : 0) |
               (watched.device.expired() ? 4 : 0));
}

[[noreturn]] void exitWithSingletonsWatched()
{
    watchedSingletons();
    std::atexit(checkSingletonsAtExit);
    watchedSingletons().application = Application::sharedApplication();
    watchedSingletons().screen = Screen::mainScreen();
    watchedSingletons().device = Device::currentDevice();
    std::exit(0);
}

} // namespace

TEST(Application, LifeCycleTellsTheDelegateThenPostsInThePlatformsOrder)
{
    std::vector<std::string> journal;
    auto application = Application::sharedApplication();
    auto delegate = std::make_shared<RecordingApplicationDelegate>();
    delegate->journal = &journal;
    application->setDelegate(delegate);
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        "", Foundation::Value(application),
        [&](const Foundation::Notification& n) { journal.push_back(n.name); });

    application->launch({{ApplicationLaunchOptionsURLKey, "kelmora://open"}});
    application->enterBackground();
    application->enterBackground(); // already there: nothing
    application->enterForeground();
    application->terminate();

    EXPECT_EQ(journal, (std::vector<std::string>{
                           "launch kelmora://open (inactive)",
                           "UIApplicationDidFinishLaunchingNotification",
                           "didBecomeActive (active)",
                           "UIApplicationDidBecomeActiveNotification",
                           "willResignActive (active)",
                           "UIApplicationWillResignActiveNotification",
                           "didEnterBackground (background)",
                           "UIApplicationDidEnterBackgroundNotification",
                           "willEnterForeground (background)",
                           "UIApplicationWillEnterForegroundNotification",
                           "didBecomeActive (active)",
                           "UIApplicationDidBecomeActiveNotification",
                           "willTerminate (active)",
                           "UIApplicationWillTerminateNotification",
                       }));
    EXPECT_TRUE(application->hasTerminated());
}

TEST(Application, ViewControllerBasedStatusBarAppearanceIsTheInfoEntryAndYesWithoutOne)
{
    struct Case {
        const char* what;
        Foundation::Dictionary info;
        bool expected;
    };
    const Case cases[] = {
        {"no entry", {}, true},
        {"YES", {{"UIViewControllerBasedStatusBarAppearance", true}}, true},
        {"NO", {{"UIViewControllerBasedStatusBarAppearance", false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Foundation::Bundle::setMainBundlePath(Testing::TestBundle::make(c.what, c.info));
        EXPECT_EQ(Application::viewControllerBasedStatusBarAppearance(), c.expected);
    }
}

TEST(Application, AnApplicationThatExitsOnSuspendEndsInsteadOfEnteringTheBackground)
{
    Foundation::Bundle::setMainBundlePath(
        Testing::TestBundle::make("exits", Foundation::Dictionary{{"UIApplicationExitsOnSuspend", true}}));
    std::vector<std::string> journal;
    auto application = Application::sharedApplication();
    auto delegate = std::make_shared<RecordingApplicationDelegate>();
    delegate->journal = &journal;
    application->setDelegate(delegate);
    application->launch({});
    journal.clear();
    application->enterBackground();
    EXPECT_EQ(journal, (std::vector<std::string>{"willResignActive (active)", "willTerminate (inactive)"}));
    EXPECT_TRUE(application->hasTerminated());
}

TEST(Application, StatusBarOrientationAndTheFramesItShapes)
{
    auto application = Application::sharedApplication();
    std::vector<std::string> journal;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto note = [&](const Foundation::Notification& n) {
        journal.push_back(n.name + " " +
                          n.userInfo[ApplicationStatusBarOrientationUserInfoKey].stringValue());
    };
    auto will = center.addObserver(ApplicationWillChangeStatusBarOrientationNotification, {}, note);
    auto did = center.addObserver(ApplicationDidChangeStatusBarOrientationNotification, {}, note);

    struct Case {
        InterfaceOrientation orientation;
        Rect statusBar;
        Rect applicationFrame;
    };
    // The tablet's 768 x 1024 screen, the status bar along the interface's top edge.
    const std::vector<Case> cases = {
        {InterfaceOrientationLandscapeRight, {748, 0, 20, 1024}, {0, 0, 748, 1024}},
        {InterfaceOrientationLandscapeLeft, {0, 0, 20, 1024}, {20, 0, 748, 1024}},
        {InterfaceOrientationPortraitUpsideDown, {0, 1004, 768, 20}, {0, 0, 768, 1004}},
        {InterfaceOrientationPortrait, {0, 0, 768, 20}, {0, 20, 768, 1004}},
    };
    for (const auto& c : cases) {
        application->setStatusBarOrientation(c.orientation);
        EXPECT_EQ(application->statusBarFrame(), c.statusBar) << c.orientation;
        EXPECT_EQ(Screen::mainScreen()->applicationFrame(), c.applicationFrame) << c.orientation;
    }
    EXPECT_EQ(journal.front(), "UIApplicationWillChangeStatusBarOrientationNotification 3");
    EXPECT_EQ(journal.at(1), "UIApplicationDidChangeStatusBarOrientationNotification 1");
    EXPECT_EQ(journal.size(), 8u);

    application->setStatusBarHidden(true);
    EXPECT_TRUE(application->statusBarFrame().isEmpty());
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), (Rect{0, 0, 768, 1024}));
}

TEST(Application, DeviceAndScreenAnswerFromTheProfile)
{
    EXPECT_EQ(Device::currentDevice()->userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    EXPECT_EQ(Device::currentDevice()->systemVersion(), "6.1");
    EXPECT_EQ(Screen::mainScreen()->scale(), 1);

    System::DeviceProfile::setCurrent(System::DeviceProfile::tallPhone());
    EXPECT_EQ(Device::currentDevice()->userInterfaceIdiom(), UserInterfaceIdiom::Phone);
    EXPECT_EQ(Device::currentDevice()->model(), "iPhone");
    EXPECT_EQ(Screen::mainScreen()->bounds(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(Screen::mainScreen()->scale(), 2);
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), (Rect{0, 20, 320, 548}));
}

TEST(Application, RecordsURLsAndKeepsBackgroundTasks)
{
    auto application = Application::sharedApplication();
    auto page = *Foundation::URL::fromString("http://example.com/page");
    auto call = *Foundation::URL::fromString("tel:+70000000000");
    EXPECT_TRUE(application->openURL(page));
    EXPECT_FALSE(application->canOpenURL(call)) << "no telephone on the tablet";
    EXPECT_FALSE(application->openURL(*Foundation::URL::fromString("unknownscheme://x")));
    ASSERT_EQ(application->openedURLs().size(), 2u);
    EXPECT_EQ(application->openedURLs().front().absoluteString(), "http://example.com/page");

    int expired = 0;
    auto first = application->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    auto second = application->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    EXPECT_NE(first, BackgroundTaskInvalid);
    EXPECT_NE(first, second);
    application->endBackgroundTask(first);
    EXPECT_EQ(application->backgroundTaskCount(), 1u);
    application->expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
}

namespace {

struct QuittingDelegate : Foundation::Named<QuittingDelegate, "TestQuittingDelegate">, ApplicationDelegate {
    static inline int launches = 0;
    bool application(Application& application, const Foundation::Dictionary&) override
    {
        ++launches;
        // Ends the main loop from a later turn of it.
        Dispatch::Queue::main().async([] { Application::sharedApplication()->terminate(); });
        return true;
    }
};

} // namespace

TEST(Application, ApplicationMainRunsTheLoopUntilTermination)
{
    char name[] = "kelmora";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(applicationMain(1, argv, {}, "NoSuchDelegate"), 1);

    Runtime::registerClass<QuittingDelegate>({.factory = Runtime::factoryOf<QuittingDelegate>()});
    EXPECT_EQ(applicationMain(1, argv, {}, "TestQuittingDelegate"), 0);
    EXPECT_EQ(QuittingDelegate::launches, 1);
    EXPECT_TRUE(Application::sharedApplication()->hasTerminated());
}

// Workers still decoding while the process ends ask for the screen (the image scale rule does),
// so the singletons outlive the destruction of statics. A fresh process makes them after its
// exit handler is registered, as a first use during a run does.
TEST(ApplicationDeathTest, TheApplicationTheScreenAndTheDeviceOutliveTheStaticsAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithSingletonsWatched(), testing::ExitedWithCode(0), "");
}
