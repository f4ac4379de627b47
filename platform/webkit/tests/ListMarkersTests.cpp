// List markers: the text of a number in each style, and the numbering of a list's items.
#include "platform/webkit/detail/ListMarkers.h"
#include "platform/webkit/tests/LayoutTesting.h"

#include <gtest/gtest.h>

using namespace WebKit;
using WebKit::detail::listMarkerText;

TEST(ListMarkers, NumbersAreWrittenInTheListsStyle)
{
    struct Case {
        const char* type;
        int number;
        const char* text;
    } cases[] = {
        {"decimal", 1, "1."},
        {"decimal", -3, "-3."},
        {"decimal-leading-zero", 7, "07."},
        {"decimal-leading-zero", 12, "12."},
        {"lower-alpha", 1, "a."},
        {"lower-alpha", 26, "z."},
        {"lower-latin", 27, "aa."},
        {"upper-alpha", 28, "AB."},
        {"upper-latin", 0, "0."}, // no letter for 0: a number
        {"lower-roman", 4, "iv."},
        {"upper-roman", 1994, "MCMXCIV."},
        {"upper-roman", 4000, "4000."},
        {"disc", 5, "\u2022"},
        {"circle", 5, "\u25E6"},
        {"square", 5, "\u25AA"},
        {"none", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listMarkerText(c.type, c.number), c.text) << c.type << " " << c.number;
}

TEST(ListMarkers, ItemsCountFromTheListsStartOrAnItemsOwnValue)
{
    auto document = LayoutTesting::page("<ol id=list start=3><li id=a></li><p></p><li id=b value=10></li>"
                                        "<li id=c></li></ol><ul><li id=d></li></ul>");
    detail::ListMarkers markers;
    std::string numbers;
    for (const char* id : {"a", "b", "c", "d"})
        numbers += markers.markerFor(*document->elementById(id), "decimal");
    EXPECT_EQ(numbers, "3.10.11.1.");
    // Asked out of order, an item is counted from its list's start again.
    EXPECT_EQ(markers.markerFor(*document->elementById("b"), "decimal"), "10.");
    EXPECT_EQ(markers.markerFor(*document->elementById("a"), "lower-roman"), "iii.");
}
