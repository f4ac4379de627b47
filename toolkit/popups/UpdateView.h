// The episode popup's loading overlay: a spinner that turns while the overlay is shown. Showing
// starts the spinner at once; hiding fades the overlay out over 0.5 s and stops the spinner only
// when that is over. A nib makes it with its spinner.
//
//     overlay->setHidden(false);   // loading
//     overlay->setHidden(true);    // done
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/View.h"

#include <memory>

class UpdateView : public Foundation::Named<UpdateView, "UpdateView", UIKit::View> {
public:
    static constexpr double fadeDuration = 0.5;

    UpdateView() = default;

    Foundation::Outlet<UIKit::ActivityIndicatorView> indicator{this, "indicator"};

    // Starts the spinner; the spinner and the overlay take `hidden` in a 0.5 s animation, at
    // whose end a hidden overlay stops its spinner.
    void setHidden(bool hidden) override;
    // The spinner turns red.
    void layoutSubviews() override;

private:
};
