// The tiles' own spinner: one image (the white ring when the layout tags the spinner 1, else
// the grey one) turning a full turn a second while it animates, invisible while stopped. Show
// headers and the phone show page place it in their layouts; code makes it at a point, always
// 45 x 45 points.
//
//     auto spinner = ActivityIndicatorView::create({45, 70});
//     spinner->startAnimating();
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"

#include <memory>

class ActivityIndicatorView
    : public Foundation::Named<ActivityIndicatorView, "ActivityIndicatorView", UIKit::View> {
public:
    static constexpr float Side = 45;
    // The tag of the turning image inside the spinner.
    static constexpr int ImageTag = 1;
    // The layer animation's key.
    static constexpr const char* RotatingKey = "rotating";

    // What a nib makes: set up once the nib has set the frame and tag (initWithCoder).
    ActivityIndicatorView() = default;
    // initWithFrame: at the frame's origin, 45 x 45 whatever size was asked, grey.
    static std::shared_ptr<ActivityIndicatorView> create(Point origin);

    void initWithCoder() override;

    // The turn under "rotating" (a new one replaces it) and full visibility.
    void startAnimating();
    // Invisible, the turn removed.
    void stopAnimating();
    bool isAnimating() const;

    // "animating".
    void describe(Foundation::Dictionary& facts) const override;

private:
    void commonInit();
    std::shared_ptr<UIKit::ImageView> turningImage() const;
};
