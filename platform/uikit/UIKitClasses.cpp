#include "platform/uikit/UIKitClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <mutex>

namespace UIKit {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Runtime::registerClass<Responder>();
        Runtime::registerClass<View>({.factory = Runtime::factoryOf<View>()});
        Runtime::registerClass<Window>({.factory = Runtime::factoryOf<Window>()});
        Runtime::registerClass<ViewController>({.factory = Runtime::factoryOf<ViewController>()});
        Runtime::registerClass<Control>({.factory = Runtime::factoryOf<Control>()});
        Runtime::registerClass<Button>({.factory = Runtime::factoryOf<Button>()});
        Runtime::registerClass<Label>({.factory = Runtime::factoryOf<Label>()});
        Runtime::registerClass<ImageView>({.factory = Runtime::factoryOf<ImageView>()});
        Runtime::registerClass<ActivityIndicatorView>(
            {.factory = Runtime::factoryOf<ActivityIndicatorView>()});
        Runtime::registerClass<ProgressView>({.factory = Runtime::factoryOf<ProgressView>()});
        Runtime::registerClass<SegmentedControl>({.factory = Runtime::factoryOf<SegmentedControl>()});
        Runtime::registerClass<GestureRecognizer>({.selectors = {"locationInView:"}});
        Runtime::registerClass<TapGestureRecognizer>({.factory = Runtime::factoryOf<TapGestureRecognizer>()});
        Runtime::registerClass<Pasteboard>();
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
    });
}

} // namespace UIKit
