// The count badge of the queue tab: the number of rows in the download queue. The tablet's tab
// container loads it from its nib; the phone's tab bar controller makes it in code (create). It
// counts the queue's rows in the default context to start with; the application delegate then
// sets it. While it counts one download or more the idle-timer guard keeps the screen awake.
//
//     auto badge = QueueBadgeView::create(CoreGraphics::Rect{0, 0, 41, 25});
//     badge->setBageCount(2);
//
// Main-thread objects.
#pragma once

#include "toolkit/controls/detail/CountBadgeView.h"

class QueueBadgeView : public Foundation::Named<QueueBadgeView, "QueueBadgeView", CountBadgeView> {
public:
    QueueBadgeView() = default;
    // initWithFrame: the phone's badge.
    static std::shared_ptr<QueueBadgeView> create(const Rect& frame);

protected:
    // The "Download" rows of the default context.
    int32_t storedCount() const override;
    // Tells the idle-timer guard whether downloads are queued.
    void countWillShow(int32_t count) override;
};
