#include "screens/iphone/ReportProblemViewController_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Image.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/controllers/WebPages.h"

void ReportProblemViewController_iPhone::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    setTitle(Foundation::Bundle::mainBundle()->localizedString("Report a problem", "", ""));
    WebPages::clearWebState();
    UIViewControllerAppearance::setLeftBarButtonItemWithImage(
        self<ReportProblemViewController_iPhone>(), UIKit::Image::imageNamed(CancelButtonImage), nullptr);
    loadWebProblemAddress(m_webURL);
}

void ReportProblemViewController_iPhone::loadWebProblemAddress(const std::string& url)
{
    WebPages::loadAddress(mainWebView(), url);
}

void ReportProblemViewController_iPhone::leftBarButtonClicked()
{
    dismissViewControllerAnimated(true, [] {});
}

void ReportProblemViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<ReportProblemViewController_iPhone>();
    Runtime::registerAction<ReportProblemViewController_iPhone>(
        "leftBarButtonClicked", &ReportProblemViewController_iPhone::leftBarButtonClicked);
}
