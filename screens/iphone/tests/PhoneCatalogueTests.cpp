// The phone's catalogue at the root of tab 0: the grid of big and small rows over the store's
// shows, search narrowing it, and the server-alert banner's slide chain.
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TVShowSection_IPhone.h"
#include "screens/iphone/TVshowsViewController_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "app/AlertsModel.h"
#include "app/tests/DefaultStoreTestSupport.h"
#include "app/tests/FamilyLaunchSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "toolkit/AlertsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

void collectOfClass(const Foundation::Dictionary& entry, const std::string& className,
                    std::vector<Foundation::Dictionary>& found)
{
    if (entry["class"].stringValue() == className)
        found.push_back(entry);
    if (const Foundation::Value* subviews = entry.find("subviews"))
        for (const Foundation::Value& subview : subviews->array())
            collectOfClass(subview.dictionary(), className, found);
}

class PhoneCatalogueTest : public StoreTesting::DefaultStoreTest {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPhone::registerClasses();
        DefaultStoreTest::SetUp();
    }
    void TearDown() override
    {
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        phone.reset();
        DefaultStoreTest::TearDown();
    }
    void addShows(const std::vector<std::string>& titles)
    {
        int32_t id = 1;
        for (const std::string& title : titles) {
            auto show = addArtwork(id, 1, title);
            show->setRating(100 - id);
            ++id;
        }
        saveToStore();
    }
    void launch()
    {
        phone = std::make_shared<DeviceFamily_iPhone>();
        window = FamilyTesting::show(phone);
        ASSERT_NE(window, nullptr);
        driver.runUntilIdle();
    }
    std::shared_ptr<TVshowsViewController_iPhone> catalogue() const
    {
        auto tab = std::dynamic_pointer_cast<UIKit::NavigationController>(
            phone->tabBarController_iPhone()->viewControllers().at(0));
        return std::dynamic_pointer_cast<TVshowsViewController_iPhone>(tab->viewControllers().front());
    }
    // The grid's rows as the dump shows them: the titles of the shown tiles of each row cell.
    std::vector<std::vector<std::string>> rows() const
    {
        window->layoutIfNeeded();
        std::vector<Foundation::Dictionary> cells;
        collectOfClass(UIKit::TreeDump::describeView(*window), "ArtworkCell", cells);
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
            return a["frame"].at(1).doubleValue() < b["frame"].at(1).doubleValue();
        });
        std::vector<std::vector<std::string>> out;
        for (const auto& cell : cells) {
            std::vector<Foundation::Dictionary> tiles;
            collectOfClass(cell, "ArtworkView", tiles);
            std::vector<std::string> titles;
            for (const auto& tile : tiles) {
                std::vector<Foundation::Dictionary> labels;
                collectOfClass(tile, "UILabel", labels);
                if (!tile["hidden"].boolValue() && !labels.empty())
                    titles.push_back(labels.front()["text"].stringValue());
            }
            out.push_back(titles);
        }
        return out;
    }

    UIKit::TouchDriver driver;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<DeviceFamily_iPhone> phone;
};

TEST_F(PhoneCatalogueTest, LaunchShowsTheStoresShowsAsBigRowsByRating)
{
    addShows({"Альфа", "Бета", "Вега"});
    launch();
    ASSERT_NE(catalogue(), nullptr);
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"Альфа", "Бета"}, {"Вега"}}));
}

} // namespace
