#include "screens/ipad/QueueViewController_iPad.h"

#include "platform/foundation/Bundle.h"

std::shared_ptr<QueueViewController_iPad> QueueViewController_iPad::create()
{
    auto screen = std::make_shared<QueueViewController_iPad>();
    screen->init();
    return screen;
}

void QueueViewController_iPad::init()
{
    buildFetchController();
    becomeDownloadModelDelegate();
}

void QueueViewController_iPad::viewDidLoad()
{
    Named::viewDidLoad();
    if (auto title = titleLabel())
        title->setText(Foundation::localizedString("QueueTitle"));
    prepareTable();
}

void QueueViewController_iPad::viewDidUnload()
{
    Named::viewDidUnload();
    dropQueueCell();
    dropTable();
    titleLabel.reset();
}
