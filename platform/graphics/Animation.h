// An animation added to a layer: how long it runs and how often it repeats, whether the layer
// drops it when it ends and what it leaves behind (fill mode), its pacing and its delegate. The
// layer keeps the animation under its key and ends it on the clock (Layer::addAnimation); the
// concrete kinds are BasicAnimation (a key path from one value to another) and Transition.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/graphics/MediaTimingFunction.h"

#include <cmath>
#include <memory>
#include <string>

namespace QuartzCore {

inline constexpr const char* FillModeRemoved = "removed";
inline constexpr const char* FillModeForwards = "forwards";
inline constexpr const char* FillModeBackwards = "backwards";
inline constexpr const char* FillModeBoth = "both";

class Animation : public Foundation::Named<Animation, "CAAnimation"> {
public:
    // What a duration of 0 stands for.
    static constexpr double DefaultDuration = 0.25;

    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    // HUGE_VALF repeats for ever; 0 plays once.
    float repeatCount() const { return m_repeatCount; }
    void setRepeatCount(float count) { m_repeatCount = count; }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { m_removedOnCompletion = removed; }
    const std::string& fillMode() const { return m_fillMode; }
    void setFillMode(std::string mode) { m_fillMode = std::move(mode); }
    const std::shared_ptr<MediaTimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::shared_ptr<MediaTimingFunction> function)
    {
        m_timingFunction = std::move(function);
    }
    std::shared_ptr<AnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AnimationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Seconds from start to end, every repetition included; infinite when it never ends.
    double activeDuration() const
    {
        double once = m_duration > 0 ? m_duration : DefaultDuration;
        if (std::isinf(m_repeatCount))
            return HUGE_VAL;
        return m_repeatCount > 0 ? once * m_repeatCount : once;
    }

private:
    double m_duration = 0;
    float m_repeatCount = 0;
    bool m_removedOnCompletion = true;
    std::string m_fillMode = FillModeRemoved;
    std::shared_ptr<MediaTimingFunction> m_timingFunction;
    std::weak_ptr<AnimationDelegate> m_delegate;
};

} // namespace QuartzCore
