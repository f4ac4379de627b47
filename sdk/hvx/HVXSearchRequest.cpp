#include "sdk/hvx/HVXSearchRequest.h"

#include "platform/foundation/Format.h"
#include "sdk/hvx/HVXRequest.h"

#include <array>

void HVXSearchRequest::setBackgroundSolid(std::optional<UIKit::Color> color)
{
    m_backgroundColor = color;
    m_gradientFrom.reset();
    m_gradientTo.reset();
}

void HVXSearchRequest::setBackgroundGradientFrom(std::optional<UIKit::Color> from,
                                                 std::optional<UIKit::Color> to)
{
    if (!from || !to)
        return;
    m_backgroundColor.reset();
    m_gradientFrom = from;
    m_gradientTo = to;
}

std::optional<std::string> HVXSearchRequest::hexStringFromColor(const std::optional<UIKit::Color>& color)
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    if (!color || !color->getRed(&red, &green, &blue, &alpha))
        return std::nullopt;
    return Foundation::format("#%02x%02x%02x", unsigned(red * 255), unsigned(green * 255),
                              unsigned(blue * 255));
}

std::optional<std::string> HVXSearchRequest::getBorderTypeString(int32_t type)
{
    static constexpr std::array<const char*, 4> Names = {"none", "dashed", "dotted", "solid"};
    if (type < 0 || type >= int32_t(Names.size()))
        return std::nullopt;
    return Names[size_t(type)];
}

std::optional<std::string> HVXSearchRequest::getCallButtonTypeString(int32_t type)
{
    static constexpr std::array<const char*, 3> Names = {"light", "medium", "dark"};
    if (type < 0 || type >= int32_t(Names.size()))
        return std::nullopt;
    return Names[size_t(type)];
}

std::shared_ptr<HVXRequest> HVXSearchRequest::request() const
{
    auto request = HVXRequest::request();
    Foundation::Dictionary keys;
    auto text = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            keys.set(key, Foundation::Value(*value));
    };
    auto colour = [&](const char* key, const std::optional<UIKit::Color>& value) {
        text(key, hexStringFromColor(value));
    };
    text("q", m_query);
    colour("bgcolor", m_backgroundColor);
    colour("gradientfrom", m_gradientFrom);
    colour("gradientto", m_gradientTo);
    colour("hcolor", m_headerColor);
    colour("dcolor", m_descriptionTextColor);
    colour("acolor", m_anchorTextColor);
    text("font", m_fontFamily);
    text("headersize", Foundation::format("%d", m_headerTextSize));
    colour("bcolor", m_borderColor);
    text("btype", getBorderTypeString(m_borderType));
    text("bthick", Foundation::format("%d", m_borderThickness));
    text("channel", m_customChannels);
    text("callbuttoncolor", getCallButtonTypeString(m_callButtonColor));
    request->setAdditionalParameters(keys);
    return request;
}
