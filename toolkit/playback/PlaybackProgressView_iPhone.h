// How much of an episode has been watched, inside a phone episode tile: a frame with a 1-point
// border in "c7cfd2" and a fill (tag 1) of the same colour as wide as the watched fraction of
// the view. The tile makes it at 118, 83, 37 x 8 (or a nib places it) and sets its progress.
//
//     auto watched = PlaybackProgressView_iPhone::create(CoreGraphics::Rect{118, 83, 37, 8});
//     watched->setProgress(0.25f);
//
// Main-thread objects.
#pragma once

#include "platform/uikit/View.h"

class PlaybackProgressView_iPhone
    : public Foundation::Named<PlaybackProgressView_iPhone, "PlaybackProgressView_iPhone", UIKit::View> {
public:
    // What a nib makes: built once the nib has set its frame (initWithCoder).
    PlaybackProgressView_iPhone() = default;
    // initWithFrame: built at once, at progress 0 (a view takes subviews only once it is
    // shared, so it is made here rather than by a constructor).
    static std::shared_ptr<PlaybackProgressView_iPhone> create(const Rect& frame);

    void initWithCoder() override;
    // The look, and the fill over the whole view at progress 0.
    void commonInit();
    // The fill becomes `progress` times the view's own width, its own height. The value is
    // neither kept nor clamped: above 1 the fill runs past the view.
    void setProgress(float progress);
};
