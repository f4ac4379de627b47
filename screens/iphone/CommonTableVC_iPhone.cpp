#include "screens/iphone/CommonTableVC_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewAnimationOptions.h"
#include "toolkit/activity/LoadingOverlay.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"

CommonTableVC_iPhone::CommonTableVC_iPhone(Style style)
    : Named(style == Style::Plain ? PlainNibName : GroupedNibName)
{
}

CommonTableVC_iPhone::CommonTableVC_iPhone(std::string nibName, std::shared_ptr<Foundation::Bundle> nibBundle)
    : Named(std::move(nibName), std::move(nibBundle))
{
}

void CommonTableVC_iPhone::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    if (auto field = searchTextField())
        field->setPlaceholder(Foundation::Bundle::mainBundle()->localizedString("Search", "", ""));
}

void CommonTableVC_iPhone::setSearchPanelHidden(bool hidden, bool animated)
{
    Foundation::checkMainThread();
    auto panel = searchView();
    if (!panel)
        return;
    double screenHeight = UIKit::Screen::mainScreen()->bounds().size.height;
    double height = panel->frame().size.height;
    CoreGraphics::Rect target{
        0, hidden ? screenHeight : screenHeight - KeyboardHeight - TopBarsHeight - height, 320, height};
    if (!animated) {
        panel->setFrame(target);
        return;
    }
    UIKit::View::animateWithDuration(
        SearchPanelDuration, 0, UIKit::ViewAnimationOptionCurveLinear,
        [panel, target] { panel->setFrame(target); }, nullptr);
}

void CommonTableVC_iPhone::showLoadingView(bool show)
{
    LoadingOverlay::fade(loadingView.weak(), loadingProgressIndicator(), show, LoadingFadeInDuration);
}

void CommonTableVC_iPhone::cancelSearchButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    if (auto field = searchTextField())
        field->resignFirstResponder();
}

void CommonTableVC_iPhone::registerNibBindings()
{
    Runtime::registerClass<CommonTableVC_iPhone>();
    Runtime::registerAction<CommonTableVC_iPhone>("cancelSearchButtonClicked:",
                                                  &CommonTableVC_iPhone::cancelSearchButtonClicked);
}
