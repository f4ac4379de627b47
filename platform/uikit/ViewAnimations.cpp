// View animations: the final values are set by the caller's block at once; what is kept is the
// timing, so that completions and did-stop callbacks come when the animation would have ended.

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/View.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace UIKit {

namespace {

// An animation between beginAnimations and commitAnimations.
struct OpenAnimation {
    std::string animationID;
    Foundation::Value context;
    double duration = 0.2; // the platform's default length
    double delay = 0;
    ViewAnimationCurve curve = ViewAnimationCurveEaseInOut;
    std::weak_ptr<Foundation::Object> delegate;
    View::AnimationDidStop didStop;
};

struct AnimationState {
    std::vector<OpenAnimation> open;
    bool enabled = true;
};

// Main thread only, as every view call.
AnimationState& animationState()
{
    static Foundation::NoDestructor<AnimationState> s_state;
    return *s_state;
}

OpenAnimation* innermost()
{
    auto& open = animationState().open;
    return open.empty() ? nullptr : &open.back();
}

// Runs `done` when an animation started now would end: on the clock, through a timer of the
// main run loop, so never inside the caller, and in order of ending (same ends: in order of
// scheduling).
void whenEnded(double seconds, std::function<void()> done)
{
    Foundation::RunLoop::main().performAfterDelay(nullptr, std::max(0.0, seconds), std::move(done),
                                                  {Foundation::RunLoopCommonModes});
}

} // namespace

void View::animateWithDuration(double duration, std::function<void()> animations)
{
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void View::animateWithDuration(double duration, std::function<void()> animations,
                               std::function<void(bool finished)> completion)
{
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, ViewAnimationOptions options,
                               std::function<void()> animations,
                               std::function<void(bool finished)> completion)
{
    Foundation::checkMainThread();
    if (animations)
        animations();
    if (!completion || (options & ViewAnimationOptionRepeat))
        return;
    whenEnded(delay + duration, [completion = std::move(completion)] { completion(true); });
}

void View::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                              double duration, ViewAnimationOptions options,
                              std::function<void(bool finished)> completion)
{
    Foundation::checkMainThread();
    if (!from || !to)
        return;
    if (options & ViewAnimationOptionShowHideTransitionViews) {
        from->setHidden(true);
        to->setHidden(false);
    } else if (auto superview = from->superview()) {
        superview->insertSubviewBelowSubview(to, from);
        from->removeFromSuperview();
    }
    if (completion)
        whenEnded(duration, [completion = std::move(completion)] { completion(true); });
}

void View::beginAnimations(std::string animationID, Foundation::Value context)
{
    Foundation::checkMainThread();
    OpenAnimation animation;
    animation.animationID = std::move(animationID);
    animation.context = std::move(context);
    animationState().open.push_back(std::move(animation));
}

void View::commitAnimations()
{
    Foundation::checkMainThread();
    auto& open = animationState().open;
    if (open.empty())
        return;
    OpenAnimation animation = std::move(open.back());
    open.pop_back();
    if (!animation.didStop || animation.delegate.expired())
        return;
    double end = animation.delay + animation.duration;
    whenEnded(end, [animation = std::move(animation)] {
        if (animation.delegate.lock())
            animation.didStop(animation.animationID, true, animation.context);
    });
}

void View::setAnimationDuration(double duration)
{
    if (auto animation = innermost())
        animation->duration = duration;
}

void View::setAnimationDelay(double delay)
{
    if (auto animation = innermost())
        animation->delay = delay;
}

void View::setAnimationCurve(ViewAnimationCurve curve)
{
    if (auto animation = innermost())
        animation->curve = curve;
}

void View::setAnimationDelegate(std::weak_ptr<Foundation::Object> delegate)
{
    if (auto animation = innermost())
        animation->delegate = std::move(delegate);
}

void View::setAnimationDidStopSelector(AnimationDidStop didStop)
{
    if (auto animation = innermost())
        animation->didStop = std::move(didStop);
}

bool View::areAnimationsEnabled()
{
    return animationState().enabled;
}

void View::setAnimationsEnabled(bool enabled)
{
    Foundation::checkMainThread();
    animationState().enabled = enabled;
}

} // namespace UIKit
