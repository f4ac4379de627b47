// The count badge of the news tab: the number of unread news items. The tablet's tab container
// loads it from its nib; the phone's tab bar controller makes it in code (create). It reads its
// starting count from the shared news model; the application delegate then sets it.
//
//     auto badge = NewsBadgeView::create(CoreGraphics::Rect{0, 0, 41, 25});
//     badge->setBageCount(3);
//
// Main-thread objects.
#pragma once

#include "toolkit/controls/detail/CountBadgeView.h"

class NewsBadgeView : public Foundation::Named<NewsBadgeView, "NewsBadgeView", CountBadgeView> {
public:
    NewsBadgeView() = default;
    // initWithFrame: the phone's badge, its image with a clear background.
    static std::shared_ptr<NewsBadgeView> create(const Rect& frame);

protected:
    // The news model's stored badge counter.
    int32_t storedCount() const override;
};
