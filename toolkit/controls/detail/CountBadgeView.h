// What the news and queue badges share: a badge image (tag 1) and a count label, from a nib on
// the tablet or made in code on the phone, hidden at a count below 1 and drawn on a wider
// image from 10 and from 100. Each badge reads its starting count itself on the next turn of
// the run loop after it is made; a subclass says where that count comes from and may act on
// every count it shows.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CountBadgeView : public Foundation::Named<CountBadgeView, "CountBadgeView", UIKit::View> {
public:
    static constexpr int imageTag = 1;

    // The badge image's name for a count.
    static std::string_view imageNameForCount(int32_t count);

    CountBadgeView() = default;

    // Nothing is built; the starting count is read on the next turn.
    void initWithCoder() override;

    Foundation::Outlet<UIKit::Label> countLabel{this, "countLabel"};
    const std::shared_ptr<UIKit::Label>& countLabelIPhone() const { return m_countLabelIPhone; }

    // Alpha 0 below 1, else 1; the image for the count; both labels show it.
    void setBageCount(int32_t count);
    // The starting count, then setBageCount with it.
    void checkStoredCount();

protected:
    // The phone's badge: the image over the whole frame and the count label made in code.
    void buildForPhone(bool clearImageBackground);
    void scheduleStoredCountCheck();
    virtual int32_t storedCount() const = 0;
    // Between the image and the labels, with the count being shown.
    virtual void countWillShow(int32_t count) {}

private:
    std::shared_ptr<UIKit::Label> m_countLabelIPhone;
};
