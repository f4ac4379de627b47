#include "sdk/hvx/HVXSearchRequest.h"

#include "sdk/hvx/HVXRequest.h"

#include <gtest/gtest.h>

namespace {

// The keys and values the request carries, in order.
std::vector<std::pair<std::string, std::string>> extras(const HVXSearchRequest& search)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    auto parameters = search.request()->additionalParameters();
    if (parameters)
        for (const auto& [key, value] : *parameters)
            pairs.emplace_back(key, value.stringValue());
    return pairs;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(HVXSearchRequestTest, AFreshRequestSendsOnlyTheKeysThatAreAlwaysThere)
{
    HVXSearchRequest search;
    EXPECT_EQ(extras(search),
              (Pairs{{"headersize", "0"}, {"btype", "none"}, {"bthick", "0"}, {"callbuttoncolor", "light"}}));
}

TEST(HVXSearchRequestTest, SendsEveryKeyInItsOrderWithColoursAsHex)
{
    HVXSearchRequest search;
    search.setQuery("сериалы о море");
    search.setBackgroundGradientFrom(UIKit::Color::whiteColor(), UIKit::Color::blackColor());
    search.setHeaderColor(UIKit::Color::redColor());
    search.setDescriptionTextColor(UIKit::Color::colorWithWhite(0.5, 1));
    search.setAnchorTextColor(UIKit::Color::colorWithRed(0, 0.2, 1, 1));
    search.setFontFamily("DejaVu Sans");
    search.setHeaderTextSize(18);
    search.setBorderColor(UIKit::Color::greenColor());
    search.setBorderType(2);
    search.setBorderThickness(3);
    search.setCustomChannels("tv+films");
    search.setCallButtonColor(2);
    EXPECT_EQ(extras(search), (Pairs{{"q", "сериалы о море"},
                                     {"gradientfrom", "#ffffff"},
                                     {"gradientto", "#000000"},
                                     {"hcolor", "#ff0000"},
                                     {"dcolor", "#7f7f7f"},
                                     {"acolor", "#0033ff"},
                                     {"font", "DejaVu Sans"},
                                     {"headersize", "18"},
                                     {"bcolor", "#00ff00"},
                                     {"btype", "dotted"},
                                     {"bthick", "3"},
                                     {"channel", "tv+films"},
                                     {"callbuttoncolor", "dark"}}));
}

TEST(HVXSearchRequestTest, BackgroundsReplaceEachOtherAndOutOfRangeStylesAreLeftOut)
{
    HVXSearchRequest search;
    search.setBackgroundGradientFrom(UIKit::Color::whiteColor(), UIKit::Color::blackColor());
    search.setBackgroundGradientFrom(UIKit::Color::redColor(), std::nullopt); // half a gradient: nothing
    EXPECT_EQ(search.gradientFrom(), UIKit::Color::whiteColor());
    search.setBackgroundSolid(UIKit::Color::blueColor());
    EXPECT_FALSE(search.gradientFrom());
    EXPECT_FALSE(search.gradientTo());

    struct Case {
        int32_t border;
        int32_t button;
        Pairs expected;
    } cases[] = {
        {4, 0, {{"bgcolor", "#0000ff"}, {"headersize", "0"}, {"bthick", "0"}, {"callbuttoncolor", "light"}}},
        {-1, 3, {{"bgcolor", "#0000ff"}, {"headersize", "0"}, {"bthick", "0"}}},
        {3, -1, {{"bgcolor", "#0000ff"}, {"headersize", "0"}, {"btype", "solid"}, {"bthick", "0"}}},
    };
    for (const auto& c : cases) {
        search.setBorderType(c.border);
        search.setCallButtonColor(c.button);
        EXPECT_EQ(extras(search), c.expected) << c.border << " " << c.button;
    }
}

} // namespace
