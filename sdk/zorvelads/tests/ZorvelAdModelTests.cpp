// The served-ad model's frame navigation and the ad fields' key table and values.
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ZorvelAdUnit> unitWithFrames(int count)
{
    auto unit = std::make_shared<ZorvelAdUnit>();
    for (int index = 0; index < count; ++index) {
        auto frame = std::make_shared<ZorvelAdFrame>();
        frame->setBinding(index + 1);
        unit->addAdFrame(frame);
    }
    unit->addAdFrame(nullptr);
    return unit;
}

// Each step from a starting index: the binding of the frame it answers (0: none) and the index after.
TEST(ZorvelAdUnitTest, FrameNavigationStaysInsideTheList)
{
    enum Step { Next, Prev, Goto3, Goto0, Cur };
    struct Case {
        int frames, start;
        Step step;
        int binding, indexAfter;
    } cases[] = {
        {3, 2, Next, 0, 2},  {3, 2, Prev, 2, 1},  {3, 1, Next, 3, 2},  {3, 0, Prev, 0, 0},
        {3, 1, Goto3, 0, 1}, {3, 2, Goto0, 1, 0}, {3, -4, Cur, 1, -4}, {0, 0, Cur, 0, 0},
        {0, 0, Next, 0, 0},  {0, 0, Prev, 0, 0},  {3, 3, Cur, 0, 3},   {3, -1, Prev, 0, -1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message()
                     << each.frames << " frames from " << each.start << ", step " << each.step);
        auto unit = unitWithFrames(each.frames);
        unit->setCurAdFrameIndex(each.start);
        std::shared_ptr<ZorvelAdFrame> frame;
        switch (each.step) {
        case Next:
            frame = unit->nextAdFrame();
            break;
        case Prev:
            frame = unit->prevAdFrame();
            break;
        case Goto3:
            frame = unit->gotoAdFrame(3);
            break;
        case Goto0:
            frame = unit->gotoAdFrame(0);
            break;
        case Cur:
            frame = unit->curAdFrame();
            break;
        }
        EXPECT_EQ(frame ? frame->binding() : 0, each.binding);
        EXPECT_EQ(unit->curAdFrameIndex(), each.indexAfter);
    }
}

TEST(ZorvelAdUnitTest, ANewModelHasThePartsDefaults)
{
    ZorvelAdUnit unit;
    EXPECT_EQ(unit.newCap(), -1);
    EXPECT_EQ(unit.prevCap(), -1);
    EXPECT_EQ(unit.prevCapType(), 0);
    EXPECT_TRUE(unit.adFrames().empty());
    ZorvelAdFrame frame;
    EXPECT_FALSE(frame.adSpaceLayout());
    EXPECT_TRUE(frame.adCallbacks().empty());
    EXPECT_FALSE(frame.frameClosed());
    ZorvelAdCallback callback;
    EXPECT_EQ(callback.description(), "Ad Callbacks:             Event=(null)             Actions=(null)");
}

TEST(ZorvelFieldLookupTest, KeysAndNumbersMapBothWays)
{
    const auto& names = ZorvelFieldLookup::adFieldArrayInstance();
    ASSERT_EQ(names.size(), 25u);
    for (int32_t field = 0; field < 25; ++field)
        EXPECT_EQ(ZorvelFieldLookup::adFieldStringToEnum(ZorvelFieldLookup::adFieldEnumToString(field)),
                  field);
    EXPECT_EQ(ZorvelFieldLookup::adFieldStringToEnum("nope"), 24);
    EXPECT_EQ(ZorvelFieldLookup::adFieldStringToEnum(std::nullopt), 24);
    EXPECT_FALSE(ZorvelFieldLookup::getStringValueForField("hid", false));
    EXPECT_FALSE(ZorvelFieldLookup::getStringValueForField(std::nullopt, false));
    EXPECT_FALSE(ZorvelFieldLookup::getStringValueForFieldType(30, false));
    EXPECT_FALSE(ZorvelFieldLookup::getStringValueForField("guid", false)); // no ad
    EXPECT_TRUE(ZorvelFieldLookup::getDataValuesForFieldType(ZorvelFieldLookup::Av).empty());
}

struct Cookies : ZorvelAdSources {
    Foundation::Dictionary userCookies() override { return {{"a key", "x y"}, {"b", "z&"}}; }
    bool isTestDevice() override { return true; }
};

// The cookies' keys and values are escaped one by one: the "&" and "=" between them stay.
TEST(ZorvelFieldLookupTest, CookiesAreEscapedPieceByPiece)
{
    ZorvelAdSources::slot().install(std::make_shared<Cookies>());
    EXPECT_EQ(ZorvelFieldLookup::getStringValueForField("uc", true), "c_a%20key=x%20y&c_b=z%26");
    EXPECT_EQ(ZorvelFieldLookup::getStringValueForField("uc", false), "c_a key=x y&c_b=z&");
    EXPECT_EQ(ZorvelFieldLookup::getStringValueForField("tdv", false), "1");
    ZorvelFieldLookup::Subject subject{ZorvelFieldLookup::AdLogFacts{"G 1", 7, 1000}, 42};
    EXPECT_EQ(ZorvelFieldLookup::getStringValueForField("guid", subject, true), "G%201");
    EXPECT_EQ(ZorvelFieldLookup::getStringValueForField("lid", subject, false), "7");
    EXPECT_EQ(ZorvelFieldLookup::getStringValueForField("eso", subject, false), "42");
}

} // namespace
