#include "screens/iphone/QueueViewController_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/NavigationController.h"

std::shared_ptr<QueueViewController_iPhone> QueueViewController_iPhone::create()
{
    auto screen = std::make_shared<QueueViewController_iPhone>();
    screen->init();
    return screen;
}

void QueueViewController_iPhone::init()
{
    buildFetchController();
}

void QueueViewController_iPhone::viewDidLoad()
{
    Named::viewDidLoad();
    becomeDownloadModelDelegate();
    setTitle(Foundation::localizedString("Queue"));
    prepareTable();
}

void QueueViewController_iPhone::viewDidUnload()
{
    Named::viewDidUnload();
    dropTable();
}

void QueueViewController_iPhone::leftBarButtonClicked()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void QueueViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<QueueViewController_iPhone>();
    Runtime::registerAction<QueueViewController_iPhone>("leftBarButtonClicked",
                                                        &QueueViewController_iPhone::leftBarButtonClicked);
}
