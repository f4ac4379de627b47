// The phone's download queue, the root screen of tab 3: every waiting, running or paused
// download, oldest first, one QueueCell row each (poster, title, progress bar with its status
// line, pause/resume and remove buttons) under the navigation bar titled "Queue"; "Queue empty"
// while there is none. The work it shares with the tablet's screen (the list, the rows, the
// progress, the confirmed removal, the badge) is QueueScreenBase's.
//
// Made once at launch (its nib "QueueViewController_iPhone"; the class registered by
// Screens_iPhone::registerClasses) and kept for the whole run; unlike the tablet's, it becomes
// the download model's delegate only when its view loads (the tab is first shown):
//     auto queue = QueueViewController_iPhone::create();
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ViewController.h"
#include "toolkit/queue/QueueScreenBase.h"

#include <memory>
#include <string>

class QueueViewController_iPhone
    : public Foundation::Named<QueueViewController_iPhone, "QueueViewController_iPhone",
                               QueueScreenBase<UIKit::ViewController>> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr const char* CellReuseIdentifier = "QueueCell_iPhone";

    // new: made, then init.
    static std::shared_ptr<QueueViewController_iPhone> create();
    // The list with this screen as its delegate.
    void init();

    std::string cellReuseIdentifier() const override { return CellReuseIdentifier; }
    // The title, the empty-list text, and the download model's delegate.
    void viewDidLoad() override;
    void viewDidUnload() override;
    // Pops this screen from its navigation controller, animated.
    void leftBarButtonClicked();
};
