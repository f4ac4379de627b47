// The plain overlay in white: a white spinner and white text with a black shadow.
//
//     ShadeWhiteActivityView::activityViewForView(view, "Загрузка...");
//
// Main-thread objects.
#pragma once

#include "toolkit/activity/ShadeActivityView.h"

class ShadeWhiteActivityView
    : public Foundation::Named<ShadeWhiteActivityView, "ShadeWhiteActivityView", ShadeActivityView>,
      public ShadeActivityViewFactory<ShadeWhiteActivityView> {
public:
    using ShadeActivityViewFactory<ShadeWhiteActivityView>::activityViewForView;
    using ShadeActivityViewFactory<ShadeWhiteActivityView>::activityNonIndicatorViewForView;

protected:
    std::shared_ptr<UIKit::ActivityIndicatorView> makeActivityIndicator() override;
    std::shared_ptr<UIKit::Label> makeActivityLabelWithText(std::string text) override;
};
