// Motion effects: what a view does when the device is tilted. Code of the seventh system finds
// the classes by name ("UIInterpolatingMotionEffect", "UIMotionEffectGroup") and adds them to a
// view; nothing here reads a tilt, so an effect only records how it was set up, and the view
// keeps the effects added to it (View::motionEffects) until they are removed.
//
//     auto x = std::dynamic_pointer_cast<UIKit::InterpolatingMotionEffect>(
//         Runtime::instantiate("UIInterpolatingMotionEffect"));
//     x->initWithKeyPath("center.x", UIKit::InterpolatingMotionEffectTypeTiltAlongHorizontalAxis);
//     x->setMinimumRelativeValue(Foundation::Value(-10));
//     view->addMotionEffect(x);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace UIKit {

class MotionEffect : public Foundation::Named<MotionEffect, "UIMotionEffect"> {};

using InterpolatingMotionEffectType = int;
inline constexpr InterpolatingMotionEffectType InterpolatingMotionEffectTypeTiltAlongHorizontalAxis = 0;
inline constexpr InterpolatingMotionEffectType InterpolatingMotionEffectTypeTiltAlongVerticalAxis = 1;

// Moves the value at a key path of the view between two relative values as the device tilts.
class InterpolatingMotionEffect
    : public Foundation::Named<InterpolatingMotionEffect, "UIInterpolatingMotionEffect", MotionEffect> {
public:
    void initWithKeyPath(std::string keyPath, InterpolatingMotionEffectType type)
    {
        m_keyPath = std::move(keyPath);
        m_type = type;
    }
    const std::string& keyPath() const { return m_keyPath; }
    InterpolatingMotionEffectType type() const { return m_type; }
    const Foundation::Value& minimumRelativeValue() const { return m_minimumRelativeValue; }
    void setMinimumRelativeValue(Foundation::Value value) { m_minimumRelativeValue = std::move(value); }
    const Foundation::Value& maximumRelativeValue() const { return m_maximumRelativeValue; }
    void setMaximumRelativeValue(Foundation::Value value) { m_maximumRelativeValue = std::move(value); }

private:
    std::string m_keyPath;
    InterpolatingMotionEffectType m_type = InterpolatingMotionEffectTypeTiltAlongHorizontalAxis;
    Foundation::Value m_minimumRelativeValue;
    Foundation::Value m_maximumRelativeValue;
};

// Several effects applied together.
class MotionEffectGroup : public Foundation::Named<MotionEffectGroup, "UIMotionEffectGroup", MotionEffect> {
public:
    const std::vector<std::shared_ptr<MotionEffect>>& motionEffects() const { return m_motionEffects; }
    void setMotionEffects(std::vector<std::shared_ptr<MotionEffect>> effects)
    {
        m_motionEffects = std::move(effects);
    }

private:
    std::vector<std::shared_ptr<MotionEffect>> m_motionEffects;
};

// Registers the three classes by name, made through the run time (UIKit::registerClasses).
void registerMotionEffectClasses();

} // namespace UIKit
