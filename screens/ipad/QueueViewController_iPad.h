// The tablet's download queue, the root screen of tab 3: every waiting, running or paused
// download, oldest first, one QueueCell row each (poster, title, progress bar with its status
// line, pause/resume and remove buttons) under a header with the screen's title ("QueueTitle");
// "Queue empty" while there is none. The work it shares with the phone's screen (the list, the
// rows, the progress, the confirmed removal, the badge) is QueueScreenBase's.
//
// Made once at launch (its nib "QueueViewController_iPad"; the class registered by
// Screens_iPad::registerClasses) and kept for the whole run; it becomes the download model's
// delegate at once, before its view ever loads:
//     auto queue = QueueViewController_iPad::create();
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Label.h"
#include "toolkit/controllers/ViewControllerExtended.h"
#include "toolkit/queue/QueueScreenBase.h"

#include <memory>
#include <string>

class QueueViewController_iPad
    : public Foundation::Named<QueueViewController_iPad, "QueueViewController_iPad",
                               QueueScreenBase<ViewControllerExtended>> {
public:
    static constexpr const char* CellReuseIdentifier = "QueueCell";

    // new: made, then init.
    static std::shared_ptr<QueueViewController_iPad> create();
    // The list with this screen as its delegate; the download model's delegate.
    void init();

    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};

    std::string cellReuseIdentifier() const override { return CellReuseIdentifier; }
    void viewDidLoad() override;
    void viewDidUnload() override;

private:
};
