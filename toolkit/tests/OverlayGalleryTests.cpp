// A gallery screen of the overlays, the fin spinner and the bar buttons on both families,
// written as PNG snapshots into the test's temporary folder for a person to look at.
#include "toolkit/activity/FinActivityIndicatorView.h"
#include "toolkit/activity/ShadeBezelActivityView.h"
#include "toolkit/activity/ShadeWhiteActivityView.h"
#include "toolkit/categories/UIViewControllerAppearance.h"

#include "platform/foundation/FileManager.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"
#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

TEST(OverlayGallery, WritesASnapshotOfEachFamily)
{
    for (bool tablet : {true, false}) {
        Testing::ManualClock clock;
        System::DeviceProfile::setCurrent(tablet ? System::DeviceProfile::tablet()
                                                 : System::DeviceProfile::phone());
        Toolkit::registerClasses();
        const CoreGraphics::Size screen =
            tablet ? CoreGraphics::Size{768, 1024} : CoreGraphics::Size{320, 480};
        auto galleryScreen = std::make_shared<UIKit::ViewController>();
        galleryScreen->setTitle("Галерея");
        auto stack = UIKit::NavigationController::withRootViewController(galleryScreen);
        auto window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{{0, 0}, screen});
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        galleryScreen->view()->setBackgroundColor(UIKit::Color::colorWithBytes(70, 90, 120));
        UIViewControllerAppearance::setBackBarButtonItemWithTitle(galleryScreen, "Назад");
        UIViewControllerAppearance::setRightBarButtonItemWithTitle(galleryScreen, "Готово");

        for (int style : {0, 1, 2}) {
            auto fin = FinActivityIndicatorView::create(style);
            fin->setFrame({20.0 + 50 * style, 20, fin->frame().size.width, fin->frame().size.height});
            galleryScreen->view()->addSubview(fin);
            fin->startAnimating();
        }
        auto plainArea = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 80, screen.width, 80});
        galleryScreen->view()->addSubview(plainArea);
        auto white = ShadeWhiteActivityView::activityViewForView(plainArea, "Загрузка...");
        auto bezelArea = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 170, screen.width, 250});
        galleryScreen->view()->addSubview(bezelArea);
        ShadeBezelActivityView::activityViewForView(bezelArea,
                                                    "Загружаем описание сериала «Доктор Хаус» и его сезоны");
        // One overlay at a time: the bezel took the white one away; the gallery puts it back.
        plainArea->addSubview(white);
        clock.advanceAndRun(1.25);

        auto png = UIKit::Painter::screenPNG(window);
        ASSERT_TRUE(png);
        std::string path = Foundation::FileManager::temporaryDirectory() + "/overlay-gallery-" +
                           (tablet ? "tablet" : "phone") + ".png";
        EXPECT_TRUE(png->writeToFile(path, true)) << path;
        std::cerr << "snapshot: " << path << "\n";
        ShadeActivityView::removeView();
        window->setHidden(true);
    }
}

} // namespace
