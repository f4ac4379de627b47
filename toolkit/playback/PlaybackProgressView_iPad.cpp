#include "toolkit/playback/PlaybackProgressView_iPad.h"

#include "platform/foundation/ThreadChecker.h"

namespace {

constexpr int TrackTag = 1;
constexpr int PadFillTag = 2;

} // namespace

PlaybackProgressView_iPad::PlaybackProgressView_iPad(Key, const Rect& frame) : Named(frame) {}

std::shared_ptr<PlaybackProgressView_iPad> PlaybackProgressView_iPad::create(const Rect& frame)
{
    auto view = std::make_shared<PlaybackProgressView_iPad>(Key(), frame);
    view->setBackgroundColor(UIKit::Color::colorWithWhite(1, 0.5));
    auto track = std::make_shared<UIKit::View>(Rect{4, 4, 35, 6});
    track->setTag(TrackTag);
    track->setBackgroundColor(UIKit::Color::clearColor());
    track->layer()->setBorderColor(UIKit::Color::whiteColor().cgColor());
    track->layer()->setBorderWidth(1);
    auto fill = std::make_shared<UIKit::View>();
    fill->setTag(PadFillTag);
    fill->setBackgroundColor(UIKit::Color::whiteColor());
    track->addSubview(fill);
    view->addSubview(track);
    view->setProgress(0);
    return view;
}

void PlaybackProgressView_iPad::setProgress(float progress)
{
    Foundation::checkMainThread();
    // Found by tag, as a subclass or a nib could have put its own views in their place.
    std::shared_ptr<UIKit::View> track = viewWithTag(TrackTag);
    std::shared_ptr<UIKit::View> fill = track ? track->viewWithTag(PadFillTag) : nullptr;
    if (!fill)
        return;
    Rect trackFrame = track->frame();
    fill->setFrame({0, 0, progress * float(trackFrame.size.width), float(trackFrame.size.height)});
}
