// How much of an episode has been watched, inside a tablet episode tile: a half-transparent
// white plate holding a track 35 x 6 points at 4, 4 (tag 1) with a white border, and inside the
// track a white fill (tag 2) as wide as the watched fraction of the track. The tile makes it at
// 150, 130, 44 x 14 and sets its progress.
//
//     auto watched = PlaybackProgressView_iPad::create(CoreGraphics::Rect{150, 130, 44, 14});
//     watched->setProgress(episode->playbackProgress().floatValue());
//
// Main-thread objects.
#pragma once

#include "platform/uikit/View.h"

class PlaybackProgressView_iPad
    : public Foundation::Named<PlaybackProgressView_iPad, "PlaybackProgressView_iPad", UIKit::View> {
    class Key {
        friend class PlaybackProgressView_iPad;
        Key() = default;
    };

public:
    // initWithFrame: the view with its track and fill, at progress 0 (a view takes subviews
    // only once it is shared, so it is made here rather than by a constructor alone).
    static std::shared_ptr<PlaybackProgressView_iPad> create(const Rect& frame);
    PlaybackProgressView_iPad(Key, const Rect& frame);

    // The fill becomes `progress` times the track's width, the track's height. The value is
    // neither kept nor clamped: above 1 the fill runs past the track.
    void setProgress(float progress);
};
