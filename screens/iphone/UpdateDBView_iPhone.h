// The phone's catalogue-update ribbon, laid exactly over the thin ribbon strip on top of the
// custom tab bar: a dark backdrop, the ribbon image revealed from the left as the update
// advances, and the caption "UPDATING" at the right end. The tab controller shows, fills and
// hides it.
//
//     auto ribbon = UpdateDBView_iPhone::create(ribbonImageView->frame());
//     ribbon->setProgress(0.5f);      // the left 160 points of the ribbon image
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"

#include <memory>

class UpdateDBView_iPhone
    : public Foundation::Named<UpdateDBView_iPhone, "UpdateDBView_iPhone", UIKit::View> {
public:
    static constexpr double RibbonWidth = 320;
    static constexpr double ProgressHeight = 6;

    // initWithFrame: the backdrop, the progress image (200 wide to start) and the caption.
    static std::shared_ptr<UpdateDBView_iPhone> create(const Rect& frame);
    using Named::Named;

    const std::shared_ptr<UIKit::ImageView>& progressImageView() const { return m_progressImageView; }

    // Nothing of the ribbon image shows.
    void resetProgress();
    // The left `progress` (0 to 1) of the 320-point ribbon image shows.
    void setProgress(float progress);

private:
    std::shared_ptr<UIKit::ImageView> m_progressImageView;
};
