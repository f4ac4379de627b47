#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NibLoader.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// Writes every life-cycle call it receives as "<name> <call>".
struct Recorded : Foundation::Named<Recorded, "RecordedController", ViewController> {
    std::vector<std::string>* journal = nullptr;
    std::string name;
    InterfaceOrientationMask orientations = InterfaceOrientationMaskAll;

    void note(const std::string& call) { journal->push_back(name + " " + call); }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }
    void didReceiveMemoryWarning() override { note("didReceiveMemoryWarning"); }
    InterfaceOrientationMask supportedInterfaceOrientations() const override { return orientations; }
    void willRotateToInterfaceOrientation(InterfaceOrientation o, double duration) override
    {
        note("willRotate " + std::to_string(o) + " " + std::to_string(int(duration * 10)));
    }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double) override
    {
        note("willAnimateRotation " + std::to_string(o));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override
    {
        note("didRotateFrom " + std::to_string(o));
    }
};

std::shared_ptr<Recorded> makeScreen(std::vector<std::string>& journal, const char* name)
{
    auto screen = std::make_shared<Recorded>();
    screen->journal = &journal;
    screen->name = name;
    return screen;
}

std::shared_ptr<Window> windowWithRoot(const std::shared_ptr<ViewController>& root)
{
    auto window = std::make_shared<Window>(Rect{0, 0, 768, 1024});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

} // namespace

TEST(ViewController, LoadsItsViewOnFirstUseFromTheNibOrAsAPlainView)
{
    struct Loader : NibLoader {
        std::vector<std::string> loaded;
        bool nibExists(const std::string& name, const std::shared_ptr<Foundation::Bundle>&) const override
        {
            return name == "UIViewController";
        }
        std::optional<Objects> loadNibNamed(const std::string& name,
                                            const std::shared_ptr<Foundation::Object>& owner,
                                            const std::shared_ptr<Foundation::Bundle>&) override
        {
            loaded.push_back(name);
            auto view = std::make_shared<View>(Rect{0, 0, 10, 10});
            view->setTag(name == "Explicit" ? 2 : 1);
            std::dynamic_pointer_cast<ViewController>(owner)->setView(view);
            return Objects{view};
        }
    };
    std::vector<std::string> journal;
    auto plain = makeScreen(journal, "plain");
    EXPECT_FALSE(plain->isViewLoaded());
    auto view = plain->view();
    EXPECT_EQ(plain->view(), view);
    EXPECT_EQ(journal, std::vector<std::string>{"plain viewDidLoad"});
    EXPECT_EQ(view->frame(), (Rect{0, 20, 768, 1004})) << "the application frame";
    EXPECT_EQ(view->nextResponder(), plain);

    auto loader = std::make_shared<Loader>();
    NibLoader::setSharedLoader(loader);
    EXPECT_EQ(std::make_shared<ViewController>()->view()->tag(), 1) << "the nib named after the class";
    EXPECT_EQ(std::make_shared<ViewController>("Explicit")->view()->tag(), 2);
    EXPECT_EQ(makeScreen(journal, "other")->view()->tag(), 0) << "no nib named after the class";
    EXPECT_EQ(loader->loaded, (std::vector<std::string>{"UIViewController", "Explicit"}));

    Application::sharedApplication()->receiveMemoryWarning();
    EXPECT_EQ(journal.back(), "plain didReceiveMemoryWarning");
    EXPECT_TRUE(plain->isViewLoaded()) << "views are never unloaded";
}

TEST(ViewController, RotationReachesTheRootControllerOnce)
{
    Testing::ManualClock clock;
    std::vector<std::string> journal;
    auto root = makeScreen(journal, "root");
    auto child = makeScreen(journal, "child");
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
    auto window = windowWithRoot(root);
    std::vector<std::string> notifications;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        "", {}, [&](const Foundation::Notification& n) {
            if (n.name.find("Orientation") != std::string::npos)
                notifications.push_back(n.name);
        });
    journal.clear();

    Device::currentDevice()->setOrientation(DeviceOrientationLandscapeRight);
    EXPECT_EQ(journal, (std::vector<std::string>{"root willRotate 4 4", "root willAnimateRotation 4"}));
    EXPECT_EQ(notifications,
              (std::vector<std::string>{"UIApplicationWillChangeStatusBarOrientationNotification",
                                        "UIApplicationDidChangeStatusBarOrientationNotification",
                                        "UIDeviceOrientationDidChangeNotification"}));
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(child->interfaceOrientation(), InterfaceOrientationLandscapeLeft);
    // Turned a quarter, below the status bar that now runs down the screen's left edge.
    EXPECT_EQ(root->view()->bounds().size, (CoreGraphics::Size{1024, 748}));
    EXPECT_EQ(root->view()->frame(), (Rect{20, 0, 748, 1024}));

    clock.advanceAndRun(0.39);
    EXPECT_EQ(journal.size(), 2u);
    clock.advanceAndRun(0.02);
    EXPECT_EQ(journal.back(), "root didRotateFrom 1");

    // Face up is no interface orientation; one the root refuses changes nothing.
    journal.clear();
    Device::currentDevice()->setOrientation(DeviceOrientationFaceUp);
    root->orientations = InterfaceOrientationMaskLandscape;
    Device::currentDevice()->setOrientation(DeviceOrientationPortrait);
    clock.advanceAndRun(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientationLandscapeLeft);

    // A half turn takes twice as long.
    Device::currentDevice()->setOrientation(DeviceOrientationLandscapeLeft);
    EXPECT_EQ(journal.front(), "root willRotate 3 8");
}

TEST(ViewController, PresentAndDismissSendAppearanceInThePlatformsOrder)
{
    Testing::ManualClock clock;
    std::vector<std::string> journal;
    auto root = makeScreen(journal, "root");
    auto child = makeScreen(journal, "child");
    root->addChildViewController(child);
    auto window = windowWithRoot(root);
    auto sheet = makeScreen(journal, "sheet");
    journal.clear();

    // Asked of a child, the presentation is its container's.
    child->presentViewController(sheet, true, [&] { journal.push_back("presented"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"sheet viewDidLoad", "root viewWillDisappear",
                                                 "sheet viewWillAppear"}));
    EXPECT_EQ(sheet->presentingViewController(), root);
    EXPECT_EQ(child->presentedViewController(), sheet);
    EXPECT_EQ(sheet->view()->window(), window);
    EXPECT_EQ(window->subviews().back(), sheet->view());
    EXPECT_EQ(sheet->view()->frame(), (Rect{0, 20, 768, 1004}));

    root->presentViewController(makeScreen(journal, "refused"), false);
    clock.advanceAndRun(0.29);
    EXPECT_EQ(journal.size(), 3u);
    clock.advanceAndRun(0.01);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"sheet viewDidLoad", "root viewWillDisappear", "sheet viewWillAppear",
                                        "root viewDidDisappear", "sheet viewDidAppear", "presented"}));

    // The presented controller asks its presenter to dismiss it.
    journal.clear();
    sheet->dismissViewControllerAnimated(false, [&] { journal.push_back("dismissed"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"sheet viewWillDisappear", "root viewWillAppear"}));
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"sheet viewWillDisappear", "root viewWillAppear",
                                        "sheet viewDidDisappear", "root viewDidAppear", "dismissed"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(sheet->view()->superview(), nullptr);

    // A form sheet on the tablet leaves its presenter on screen: the presenter hears nothing.
    journal.clear();
    auto form = makeScreen(journal, "form");
    form->setModalPresentationStyle(ModalPresentationStyleFormSheet);
    root->presentViewController(form, false);
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"form viewDidLoad", "form viewWillAppear", "form viewDidAppear"}));
    EXPECT_EQ(form->view()->bounds().size, (CoreGraphics::Size{540, 620}));
}

TEST(ViewController, ChildControllersHearOfTheirParents)
{
    struct Child : ViewController {
        std::vector<std::string> moves;
        void willMoveToParentViewController(const std::shared_ptr<ViewController>& p) override
        {
            moves.push_back(p ? "will move to parent" : "will move to none");
        }
        void didMoveToParentViewController(const std::shared_ptr<ViewController>& p) override
        {
            moves.push_back(p ? "did move to parent" : "did move to none");
        }
    };
    auto parent = std::make_shared<ViewController>();
    auto child = std::make_shared<Child>();
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent);
    EXPECT_EQ(parent->childViewControllers().size(), 1u);
    EXPECT_EQ(child->navigationController(), nullptr);
    EXPECT_EQ(child->tabBarController(), nullptr);
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(child->moves, (std::vector<std::string>{"will move to parent", "did move to none"}));
}
