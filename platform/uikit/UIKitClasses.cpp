#include "platform/uikit/UIKitClasses.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/ActivityViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ControlNibRegistration.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/InputClasses.h"
#include "platform/uikit/MotionEffect.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/ScrollingClasses.h"

#include <mutex>

namespace UIKit {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Foundation's classes that code looks up by name before it uses them.
        Runtime::registerClass<Foundation::RegularExpression>();
        Runtime::registerClass<Responder>();
        Runtime::registerClass<View>({.factory = Runtime::factoryOf<View>()});
        Runtime::registerClass<Window>({.factory = Runtime::factoryOf<Window>()});
        Runtime::registerClass<ViewController>({.factory = Runtime::factoryOf<ViewController>()});
        Runtime::registerClass<ActivityViewController>();
        Runtime::registerClass<GestureRecognizer>({.selectors = {"locationInView:"}});
        Runtime::registerClass<TapGestureRecognizer>();
        Runtime::registerClass<Pasteboard>();
        Runtime::registerClass<NavigationController>({.factory = Runtime::factoryOf<NavigationController>()});
        Runtime::registerClass<TabBarController>({.factory = Runtime::factoryOf<TabBarController>()});
        Runtime::registerClass<BarItem>();
        Runtime::registerClass<BarButtonItem>({.factory = Runtime::factoryOf<BarButtonItem>()});
        Runtime::registerClass<TabBarItem>({.factory = Runtime::factoryOf<TabBarItem>()});
        Runtime::registerClass<NavigationItem>({.factory = Runtime::factoryOf<NavigationItem>()});
        Runtime::registerClass<Toolbar>({.factory = Runtime::factoryOf<Toolbar>()});
        Runtime::registerClass<TabBar>({.factory = Runtime::factoryOf<TabBar>()});
        // Code that asks before setting a bar's background image finds it here.
        Runtime::registerClass<NavigationBar>({.selectors = {"setBackgroundImage:forBarMetrics:"},
                                               .factory = Runtime::factoryOf<NavigationBar>()});
        Runtime::registerClass<Application>();
        Runtime::registerClass<Device>(
            {.selectors = {"userInterfaceIdiom", "isMultitaskingSupported", "systemVersion", "model"}});
        Runtime::registerClass<Screen>({.selectors = {"scale", "bounds", "applicationFrame"}});
        // A controller's nib sets its view through this outlet.
        Runtime::registerOutlet(ViewController::staticClassName(), "view",
                                Runtime::outletOf<ViewController, View>(
                                    [](ViewController& controller, std::shared_ptr<View> view) {
                                        controller.setView(std::move(view));
                                    }));
        registerNibClasses();
        registerControlNibClasses();
        detail::registerScrollingClasses();
        registerInputClasses();
        registerMotionEffectClasses();
    });
}

} // namespace UIKit
