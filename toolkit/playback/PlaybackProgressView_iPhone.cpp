#include "toolkit/playback/PlaybackProgressView_iPhone.h"

#include "platform/foundation/ThreadChecker.h"
#include "toolkit/categories/UIColorVelk.h"

namespace {

constexpr int PhoneFillTag = 1;

} // namespace

std::shared_ptr<PlaybackProgressView_iPhone> PlaybackProgressView_iPhone::create(const Rect& frame)
{
    auto view = std::make_shared<PlaybackProgressView_iPhone>();
    view->setFrame(frame);
    view->commonInit();
    return view;
}

void PlaybackProgressView_iPhone::initWithCoder()
{
    View::initWithCoder();
    commonInit();
}

void PlaybackProgressView_iPhone::commonInit()
{
    const UIKit::Color colour = *UIColorVelk::colorWithHexString("c7cfd2");
    setBackgroundColor(UIKit::Color::clearColor());
    layer()->setBorderColor(colour.cgColor());
    layer()->setBorderWidth(1);
    auto fill = std::make_shared<UIKit::View>(bounds());
    fill->setTag(PhoneFillTag);
    fill->setBackgroundColor(colour);
    addSubview(fill);
    setProgress(0);
}

void PlaybackProgressView_iPhone::setProgress(float progress)
{
    Foundation::checkMainThread();
    std::shared_ptr<UIKit::View> fill = viewWithTag(PhoneFillTag);
    if (!fill)
        return;
    Rect frame = this->frame();
    fill->setFrame({0, 0, progress * float(frame.size.width), float(frame.size.height)});
}
