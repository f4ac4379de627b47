// The store sheet: it and its item parameter are found by name only while installed; a load
// answers later, as told (success or the store's error), and keeps what was asked for the dump;
// presented, it shows the product it was asked for and a Done that tells its delegate.
#include "platform/services/StoreProductViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Constants.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

using StoreKit::StoreProductViewController;

TEST(StoreProductViewController, FoundByNameWithItsItemParameterAndAnswersALoadLaterAsTold)
{
    const std::string name = StoreKit::StoreProductParameterITunesItemIdentifierName;
    EXPECT_FALSE(Runtime::classNamed("SKStoreProductViewController"));
    EXPECT_FALSE(Runtime::constantNamed(name));
    StoreProductViewController::registerClasses();
    auto key = Runtime::constantNamed(name);
    ASSERT_TRUE(key);

    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        StoreProductViewController::setNextLoadFails(fails);
        auto sheet = std::dynamic_pointer_cast<StoreProductViewController>(
            Runtime::instantiate("SKStoreProductViewController"));
        ASSERT_TRUE(sheet);
        std::optional<bool> loaded;
        Foundation::ErrorPtr error;
        sheet->loadProductWithParameters(Foundation::Dictionary{{key->string(), Foundation::Value(42)}},
                                         [&](bool result, const Foundation::ErrorPtr& failure) {
                                             loaded = result;
                                             error = failure;
                                         });
        EXPECT_FALSE(loaded) << "never inside the call";
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return loaded.has_value(); },
                                                         std::chrono::seconds(5)));
        EXPECT_EQ(*loaded, !fails);
        EXPECT_EQ(error ? error->domain() : "", fails ? "SKErrorDomain" : "");
        Foundation::Dictionary facts;
        sheet->describe(facts);
        EXPECT_EQ(facts["product"].integerValue(), 42);
    }

    StoreProductViewController::unregisterClasses();
    StoreProductViewController::setNextLoadFails(false);
    EXPECT_FALSE(Runtime::classNamed("SKStoreProductViewController"));
    EXPECT_FALSE(Runtime::constantNamed(name));
}

namespace {

// Closes the sheet when told it is done, as the platform's callers do.
class ClosingDelegate : public StoreKit::StoreProductViewControllerDelegate {
public:
    int finishes = 0;
    void productViewControllerDidFinish(const std::shared_ptr<StoreProductViewController>& sheet) override
    {
        ++finishes;
        sheet->presentingViewController()->dismissViewControllerAnimated(true);
    }
};

} // namespace

TEST(StoreProductViewController, PresentedItShowsTheProductAndItsDoneTellsTheDelegateWhichClosesIt)
{
    for (const auto& device : {System::DeviceProfile::tablet(), System::DeviceProfile::phone()}) {
        SCOPED_TRACE(device.machine);
        System::DeviceProfile::setCurrent(device);
        auto window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        auto root = std::make_shared<UIKit::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto delegate = std::make_shared<ClosingDelegate>();
        auto sheet = std::make_shared<StoreProductViewController>();
        sheet->setDelegate(delegate);
        sheet->loadProductWithParameters({{StoreKit::StoreProductParameterITunesItemIdentifier, 100000002}},
                                         {});
        root->presentViewController(sheet, true);
        UIKit::TouchDriver driver;
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] { return sheet->appearance() == UIKit::ViewController::Appearance::Appeared; },
            std::chrono::seconds(5)));

        EXPECT_EQ(UIKit::TreeDump::viewsShowingText(window, "Product 100000002").size(), 1u);
        auto tapped = driver.tapLabel(StoreProductViewController::DoneTitle);
        ASSERT_TRUE(tapped.ok) << tapped.message;
        EXPECT_EQ(delegate->finishes, 1);
        EXPECT_EQ(sheet->finishesTold(), 1);
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !root->presentedViewController(); },
                                                         std::chrono::seconds(5)));
        EXPECT_TRUE(UIKit::TreeDump::viewsShowingText(window, "Product 100000002").empty());
        window->setHidden(true);
    }
}

// A sheet without a delegate stays up: its Done has no one to tell.
TEST(StoreProductViewController, ItsDoneWithoutADelegateTellsNoOne)
{
    auto window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    auto root = std::make_shared<UIKit::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto sheet = std::make_shared<StoreProductViewController>();
    root->presentViewController(sheet, false);
    UIKit::TouchDriver driver;
    driver.runUntilIdle();
    EXPECT_EQ(sheet->productTitle(), "");
    sheet->loadProductWithParameters({{StoreKit::StoreProductParameterITunesItemIdentifier, "7"}}, {});
    EXPECT_EQ(UIKit::TreeDump::viewsShowingText(window, "Product 7").size(), 1u) << "named once asked for";
    ASSERT_TRUE(driver.tapLabel(StoreProductViewController::DoneTitle).ok);
    EXPECT_EQ(sheet->finishesTold(), 0);
    EXPECT_EQ(root->presentedViewController(), sheet);
}
