// What a layer animation tells its delegate: that it started, and that it stopped, finished
// (it ran its full length) or not (it was removed or replaced first). Both arrive on a later
// turn of the main run loop, never inside the call that added or removed the animation.
#pragma once

namespace QuartzCore {

class Animation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) {}
    virtual void animationDidStop(Animation& animation, bool finished) {}
};

} // namespace QuartzCore
