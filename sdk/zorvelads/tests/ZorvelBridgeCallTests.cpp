// The ad view's reader of its page's bridge calls: which addresses are calls, and what a call's
// query reads as (pairs, escapes, "+", pairs that are skipped, bounds).
#include "sdk/zorvelads/ZorvelBridgeCall.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ZorvelBridgeCallTests {

using Params = std::map<std::string, std::string>;

Params plain(const Foundation::Dictionary& params)
{
    Params result;
    for (const auto& [key, value] : params)
        result[key] = value.stringValue();
    return result;
}

// Only the scheme "zorvel" with the host "zorvelcall" is a call; any other address, whatever it
// contains, is left to the navigation policy.
TEST(ZorvelBridgeCallTest, OnlyTheZorvelSchemeWithItsHostIsACall)
{
    struct Case {
        const char* url;
        bool call;
    } cases[] = {
        {"zorvel://zorvelcall?event=clicked", true},
        {"ZORVEL://zorvelcall?event=clicked", true},
        {"zorvel://zorvelcall", true},
        {"https://x/?zorvelcall", false},
        {"https://x/?event=clicked&zorvelcall=1", false},
        {"https://zorvelcall/?event=clicked", false},
        {"http://127.0.0.1/zorvel://zorvelcall?event=clicked", false},
        {"zorvel://other?event=clicked", false},
        {"zorvelcall://zorvelcall?event=clicked", false},
    };
    for (const Case& c : cases) {
        auto url = Foundation::URL::fromString(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(ZorvelBridgeCall::isBridgeCall(url), c.call) << c.url;
        EXPECT_EQ(ZorvelBridgeCall::read(*url).has_value(), c.call) << c.url;
    }
}

TEST(ZorvelBridgeCallTest, ACallCarriesItsQueryAndEvent)
{
    auto call =
        ZorvelBridgeCall::read(*Foundation::URL::fromString("zorvel://zorvelcall?event=clicked&guid=g%201"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->query, "event=clicked&guid=g%201");
    EXPECT_EQ(call->event(), "clicked");
    EXPECT_EQ(call->eventWithQuery(), "clicked?event=clicked&guid=g%201");
    EXPECT_EQ(plain(call->params), (Params{{"event", "clicked"}, {"guid", "g 1"}}));

    auto bare = ZorvelBridgeCall::read(*Foundation::URL::fromString("zorvel://zorvelcall"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->query);
    EXPECT_FALSE(bare->event());
    EXPECT_TRUE(bare->params.empty());
}

// Values are UTF-8 behind their escapes, "+" is a blank; a pair without "=", or whose escapes
// are escape()'s "%uXXXX" or bytes that are no UTF-8, is skipped and the others stay.
TEST(ZorvelBridgeCallTest, TheQueryReadsAsUTF8PairsAndSkipsWhatDoesNotRead)
{
    struct Case {
        const char* query;
        Params params;
    } cases[] = {
        {"event=a&name=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82", {{"event", "a"}, {"name", "Привет"}}},
        {"event=a&name=a+b%2Bc", {{"event", "a"}, {"name", "a b+c"}}},
        {"event=a&flag&n=1", {{"event", "a"}, {"n", "1"}}},
        {"event=a&n=%u041F&m=%E9&k=%D0&z=%ZZ&ok=1", {{"event", "a"}, {"ok", "1"}}},
        {"event=a&%D0%BA%D0%BB%D1%8E%D1%87=1", {{"event", "a"}, {"ключ", "1"}}},
        {"event=a&v=b=c", {{"event", "a"}, {"v", "b"}}},
        {"event=a&event=b&&", {{"event", "b"}}},
        {"=x&event=", {{"", "x"}, {"event", ""}}},
    };
    for (const Case& c : cases) {
        auto params = ZorvelBridgeCall::readQuery(c.query);
        ASSERT_TRUE(params) << c.query;
        EXPECT_EQ(plain(*params), c.params) << c.query;
    }
}

// A call past 64 pairs or 256 KiB is dropped whole.
TEST(ZorvelBridgeCallTest, OverlongCallsAreDropped)
{
    std::string pairs = "event=a";
    for (int i = 1; i < 64; ++i)
        pairs += "&k" + std::to_string(i) + "=v";
    EXPECT_EQ(ZorvelBridgeCall::readQuery(pairs)->size(), 64u);
    EXPECT_FALSE(ZorvelBridgeCall::readQuery(pairs + "&k64=v"));

    const std::string head = "zorvel://zorvelcall?event=a&v=";
    std::string fits = head + std::string(256 * 1024 - head.size(), 'x');
    EXPECT_TRUE(ZorvelBridgeCall::read(*Foundation::URL::fromString(fits)));
    EXPECT_FALSE(ZorvelBridgeCall::read(*Foundation::URL::fromString(fits + "x")));
}

} // namespace ZorvelBridgeCallTests
