// The pacing of a layer animation, named as the platform names its standard curves. The view
// tree applies every animation's final state at once and only keeps its timing on the clock,
// so the function is kept for what asks about it, never evaluated.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace QuartzCore {

inline constexpr const char* MediaTimingFunctionLinear = "linear";
inline constexpr const char* MediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* MediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* MediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* MediaTimingFunctionDefault = "default";

class MediaTimingFunction : public Foundation::Named<MediaTimingFunction, "CAMediaTimingFunction"> {
public:
    explicit MediaTimingFunction(std::string name) : m_name(std::move(name)) {}
    static std::shared_ptr<MediaTimingFunction> functionWithName(std::string name)
    {
        return std::make_shared<MediaTimingFunction>(std::move(name));
    }

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

} // namespace QuartzCore
