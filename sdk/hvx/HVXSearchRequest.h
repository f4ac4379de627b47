// How a publisher describes an ad for a search-results page: the query and the look of the ad
// unit (background, text colours, font, border, call button, reporting channels). request()
// turns it into an ordinary HVXRequest whose additional parameters, sent as "extras", carry the
// search keys:
//   "q", "bgcolor", "gradientfrom", "gradientto", "hcolor", "dcolor", "acolor", "font" (each
//   when set), "headersize" (always), "bcolor" (when set), "btype" ("none", "dashed", "dotted",
//   "solid" for 0-3), "bthick" (always), "channel" (when set), "callbuttoncolor" ("light",
//   "medium", "dark" for 0-2)
// in that order; colours as "#rrggbb" in lower case.
//
//     auto search = std::make_shared<HVXSearchRequest>();
//     search->setQuery("сериалы");
//     search->setBackgroundSolid(UIKit::Color::whiteColor());
//     bannerView->loadRequest(search->request());
//
// Main-thread object.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HVXRequest;

class HVXSearchRequest : public Foundation::Named<HVXSearchRequest, "HVXSearchRequest"> {
public:
    const std::optional<std::string>& query() const { return m_query; }
    void setQuery(std::optional<std::string> query) { m_query = std::move(query); }
    const std::optional<UIKit::Color>& backgroundColor() const { return m_backgroundColor; }
    const std::optional<UIKit::Color>& gradientFrom() const { return m_gradientFrom; }
    const std::optional<UIKit::Color>& gradientTo() const { return m_gradientTo; }
    const std::optional<UIKit::Color>& headerColor() const { return m_headerColor; }
    void setHeaderColor(std::optional<UIKit::Color> color) { m_headerColor = color; }
    const std::optional<UIKit::Color>& descriptionTextColor() const { return m_descriptionTextColor; }
    void setDescriptionTextColor(std::optional<UIKit::Color> color) { m_descriptionTextColor = color; }
    const std::optional<UIKit::Color>& anchorTextColor() const { return m_anchorTextColor; }
    void setAnchorTextColor(std::optional<UIKit::Color> color) { m_anchorTextColor = color; }
    const std::optional<std::string>& fontFamily() const { return m_fontFamily; }
    void setFontFamily(std::optional<std::string> family) { m_fontFamily = std::move(family); }
    int32_t headerTextSize() const { return m_headerTextSize; }
    void setHeaderTextSize(int32_t size) { m_headerTextSize = size; }
    const std::optional<UIKit::Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<UIKit::Color> color) { m_borderColor = color; }
    // 0 none, 1 dashed, 2 dotted, 3 solid.
    int32_t borderType() const { return m_borderType; }
    void setBorderType(int32_t type) { m_borderType = type; }
    int32_t borderThickness() const { return m_borderThickness; }
    void setBorderThickness(int32_t thickness) { m_borderThickness = thickness; }
    const std::optional<std::string>& customChannels() const { return m_customChannels; }
    void setCustomChannels(std::optional<std::string> channels) { m_customChannels = std::move(channels); }
    // 0 light, 1 medium, 2 dark.
    int32_t callButtonColor() const { return m_callButtonColor; }
    void setCallButtonColor(int32_t color) { m_callButtonColor = color; }

    // Stores the colour (none included) and clears the gradient.
    void setBackgroundSolid(std::optional<UIKit::Color> color);
    // Nothing unless both are given; then clears the solid colour and stores both.
    void setBackgroundGradientFrom(std::optional<UIKit::Color> from, std::optional<UIKit::Color> to);

    // A new HVXRequest carrying the search keys as its additional parameters.
    std::shared_ptr<HVXRequest> request() const;

    // "#rrggbb" (each component times 255, truncated); nothing for a colour outside the
    // monochrome and RGB models, whose key is then left out of the request.
    static std::optional<std::string> hexStringFromColor(const std::optional<UIKit::Color>& color);
    // Nothing outside 0-3 (0-2).
    static std::optional<std::string> getBorderTypeString(int32_t type);
    static std::optional<std::string> getCallButtonTypeString(int32_t type);

private:
    std::optional<std::string> m_query;
    std::optional<UIKit::Color> m_backgroundColor;
    std::optional<UIKit::Color> m_gradientFrom;
    std::optional<UIKit::Color> m_gradientTo;
    std::optional<UIKit::Color> m_headerColor;
    std::optional<UIKit::Color> m_descriptionTextColor;
    std::optional<UIKit::Color> m_anchorTextColor;
    std::optional<std::string> m_fontFamily;
    int32_t m_headerTextSize = 0;
    std::optional<UIKit::Color> m_borderColor;
    int32_t m_borderType = 0;
    int32_t m_borderThickness = 0;
    std::optional<std::string> m_customChannels;
    int32_t m_callButtonColor = 0;
};
