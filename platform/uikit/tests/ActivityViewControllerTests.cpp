// The share sheet: found by name, presented with its items, and the user's choice takes it away
// before the completion handler hears which activity ran.
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/ActivityViewController.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace UIKit;

TEST(ActivityViewController, ThePresentedSheetKeepsItsItemsAndTheChoiceDismissesItBeforeTheHandler)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    Testing::ManualClock clock;
    registerClasses();
    ASSERT_TRUE(Runtime::classNamed("UIActivityViewController"));

    auto window = Foundation::Object::create<Window>();
    auto root = Foundation::Object::create<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    for (std::optional<std::string> choice :
         {std::optional<std::string>(), std::optional<std::string>("mail")}) {
        auto sheet = Foundation::Object::create<ActivityViewController>(
            Foundation::Array{Foundation::Value("https://example.test/page")}, std::vector<std::string>{});
        std::vector<std::string> heard;
        sheet->setCompletionHandler([&](const std::optional<std::string>& type, bool completed) {
            heard.push_back(type.value_or("none") + (completed ? " done" : " cancelled") +
                            (root->presentedViewController() ? ", still up" : ""));
        });
        root->presentViewController(sheet, true);
        clock.advanceAndRun(1);
        ASSERT_EQ(root->presentedViewController(), sheet);
        EXPECT_EQ(sheet->activityItems(), Foundation::Array{Foundation::Value("https://example.test/page")});

        sheet->finish(choice, choice.has_value());
        EXPECT_TRUE(heard.empty()) << "only once the sheet is gone";
        clock.advanceAndRun(1);
        EXPECT_EQ(heard, std::vector<std::string>{choice ? "mail done" : "none cancelled"});
        EXPECT_FALSE(root->presentedViewController());
    }
}
