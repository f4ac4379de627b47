#include "toolkit/controllers/ViewControllerExtended.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/View.h"
#include "toolkit/categories/UIColorVelk.h"

namespace {

UIKit::InterfaceOrientation statusBarOrientation()
{
    return UIKit::Application::sharedApplication()->statusBarOrientation();
}

} // namespace

// A nib-made controller is made with the default constructor too, so commonInit runs for
// initWithCoder as well.
ViewControllerExtended::ViewControllerExtended()
{
    commonInit();
}

ViewControllerExtended::ViewControllerExtended(std::string nibName,
                                               std::shared_ptr<Foundation::Bundle> nibBundle)
    : Named(std::move(nibName), std::move(nibBundle))
{
    commonInit();
}

void ViewControllerExtended::commonInit()
{
    m_dataModel = AppDelegate::sharedDelegate()->dataModel();
}

void ViewControllerExtended::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_orientation = statusBarOrientation();
    view()->setBackgroundColor(UIColorVelk::colorWithHexString("f4f5f5"));
}

void ViewControllerExtended::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_orientation = statusBarOrientation();
}

void ViewControllerExtended::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                              double duration)
{
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
    m_orientation = orientation;
}

bool ViewControllerExtended::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const
{
    return true;
}

bool ViewControllerExtended::shouldAutorotate() const
{
    return true;
}

void ViewControllerExtended::backButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    Foundation::checkMainThread();
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void ViewControllerExtended::describe(Foundation::Dictionary& facts) const
{
    ViewController::describe(facts);
    facts.set("orientation", m_orientation);
}

void ViewControllerExtended::registerNibBindings()
{
    Runtime::registerClass<ViewControllerExtended>({.factory = Runtime::factoryOf<ViewControllerExtended>()});
    Runtime::registerAction<ViewControllerExtended>("backButtonClicked:",
                                                    &ViewControllerExtended::backButtonClicked);
}
