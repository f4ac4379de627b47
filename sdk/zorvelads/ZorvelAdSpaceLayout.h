// Size, fixing, format and alignment of one served frame, as the ad server gives them: the
// width and height in points, which of them are fixed ("both", "width", "height", "none"), the
// format ("takeover" for a full-screen frame, anything else inline) and the alignment (a
// vertical letter, "-", a horizontal letter: "b-c").
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class ZorvelAdSpaceLayout : public Foundation::Named<ZorvelAdSpaceLayout, "ZorvelAdSpaceLayout"> {
public:
    int32_t adWidth() const { return m_adWidth; }
    void setAdWidth(int32_t width) { m_adWidth = width; }
    int32_t adHeight() const { return m_adHeight; }
    void setAdHeight(int32_t height) { m_adHeight = height; }
    const std::optional<std::string>& fix() const { return m_fix; }
    void setFix(std::optional<std::string> fix) { m_fix = std::move(fix); }
    const std::optional<std::string>& format() const { return m_format; }
    void setFormat(std::optional<std::string> format) { m_format = std::move(format); }
    const std::optional<std::string>& alignment() const { return m_alignment; }
    void setAlignment(std::optional<std::string> alignment) { m_alignment = std::move(alignment); }

    // Exactly when the format is "takeover".
    bool isTakeover() const { return m_format == "takeover"; }
    std::string description() const override;

private:
    int32_t m_adWidth = 0;
    int32_t m_adHeight = 0;
    std::optional<std::string> m_fix;
    std::optional<std::string> m_format;
    std::optional<std::string> m_alignment;
};
