// An animation of one layer property, named by its key path ("transform.rotation",
// "opacity"), between two values:
//     auto spin = QuartzCore::BasicAnimation::animationWithKeyPath("transform.rotation");
//     spin->setFromValue(0.0); spin->setToValue(2 * M_PI); spin->setRepeatCount(HUGE_VALF);
//     layer->addAnimation(spin, "rotating");
#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Animation.h"

#include <memory>
#include <string>

namespace QuartzCore {

class BasicAnimation : public Foundation::Named<BasicAnimation, "CABasicAnimation", Animation> {
public:
    explicit BasicAnimation(std::string keyPath = {}) : m_keyPath(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath)
    {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }

    const std::string& keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    const Foundation::Value& fromValue() const { return m_fromValue; }
    void setFromValue(Foundation::Value value) { m_fromValue = std::move(value); }
    const Foundation::Value& toValue() const { return m_toValue; }
    void setToValue(Foundation::Value value) { m_toValue = std::move(value); }
    const Foundation::Value& byValue() const { return m_byValue; }
    void setByValue(Foundation::Value value) { m_byValue = std::move(value); }

private:
    std::string m_keyPath;
    Foundation::Value m_fromValue;
    Foundation::Value m_toValue;
    Foundation::Value m_byValue;
};

} // namespace QuartzCore
