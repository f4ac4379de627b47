// A transition of a layer's whole content (a fade, a push from one side): its type and
// subtype, with the platform's names, kept on the layer for its duration.
#pragma once

#include "platform/graphics/Animation.h"

#include <memory>
#include <string>

namespace QuartzCore {

inline constexpr const char* TransitionFade = "fade";
inline constexpr const char* TransitionMoveIn = "moveIn";
inline constexpr const char* TransitionPush = "push";
inline constexpr const char* TransitionReveal = "reveal";
inline constexpr const char* TransitionFromRight = "fromRight";
inline constexpr const char* TransitionFromLeft = "fromLeft";
inline constexpr const char* TransitionFromTop = "fromTop";
inline constexpr const char* TransitionFromBottom = "fromBottom";

class Transition : public Foundation::Named<Transition, "CATransition", Animation> {
public:
    static std::shared_ptr<Transition> animation() { return std::make_shared<Transition>(); }

    const std::string& type() const { return m_type; }
    void setType(std::string type) { m_type = std::move(type); }
    // Empty: none.
    const std::string& subtype() const { return m_subtype; }
    void setSubtype(std::string subtype) { m_subtype = std::move(subtype); }

private:
    std::string m_type = TransitionFade;
    std::string m_subtype;
};

} // namespace QuartzCore
