#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/support/HVXMacros.h"

#include "platform/foundation/Log.h"
#include "platform/webkit/ScriptHeap.h"

#include "platform/foundation/RepeatedLineLimiter.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Foundation;

namespace {

TEST(HVXMacrosTest, WritesCompactJSONInTheDictionarysOrder)
{
    struct Case {
        const char* name;
        Value input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"null answers nothing", Value(), std::nullopt},
        {"order kept", Dictionary{{"z", 1}, {"a", "x"}, {"m", Array{true, Value()}}},
         R"({"z":1,"a":"x","m":[true,null]})"},
        {"decimal digits kept", Dictionary{{"p", *Decimal::fromString("0.1000000000000000000001")}},
         R"({"p":0.1000000000000000000001})"},
        {"non-JSON leaves become texts", Dictionary{{"d", Data::fromString("ab")}, {"t", Date(0)}},
         std::optional<std::string>(std::string(R"({"d":")") + Value(Data::fromString("ab")).stringValue() +
                                    R"(","t":")" + Value(Date(0)).stringValue() + "\"}")},
        {"line terminators escaped", Array{"a\u2028b\u2029c"}, R"(["a\u2028b\u2029c"])"},
        {"not UTF-8 gives the empty text", Array{std::string("\xC3")}, ""},
        {"non-finite gives the empty text", Array{1.0 / 0.0}, ""},
        {"a scalar gives the empty text", Value("text"), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HVXMacros::jsonifyDictionary(c.input), c.expected) << c.name;
        EXPECT_EQ(HVXMacros::jsonifyArray(c.input), c.expected) << c.name;
    }
}

TEST(HVXMacrosTest, ReadsOnlyTheAskedKindWithDecimalNumbers)
{
    EXPECT_FALSE(HVXMacros::readJsonIntoDictionary("[1,2]"));
    auto array = HVXMacros::readJsonIntoArray("[1,2.50]");
    ASSERT_TRUE(array);
    EXPECT_TRUE((*array)[1].isDecimal());
    EXPECT_EQ((*array)[1].decimalValue(), *Decimal::fromString("2.5"));
    EXPECT_FALSE(HVXMacros::readJsonIntoArray(R"({"a":1})"));
    for (std::optional<std::string_view> bad :
         {std::optional<std::string_view>(), std::optional<std::string_view>(""),
          std::optional<std::string_view>("{\"a\":"), std::optional<std::string_view>("7")}) {
        EXPECT_FALSE(HVXMacros::readJsonIntoDictionary(bad));
        EXPECT_FALSE(HVXMacros::readJsonIntoArray(bad));
    }
    // What the SDK writes it reads back, line terminators included.
    Dictionary original{{"s", "x\u2028y"}, {"n", Array{1, "2"}}};
    auto back = HVXMacros::readJsonIntoDictionary(*HVXMacros::jsonifyDictionary(original));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original);
}

TEST(HVXMacrosTest, JSONSplicedIntoAScriptRunsWithLineTerminatorsInside)
{
    const std::string text = "a\u2028b\u2029c";
    auto json = HVXMacros::jsonifyDictionary(Dictionary{{"s", text}});
    ASSERT_TRUE(json);
    WebKit::ScriptHeap heap;
    auto outcome = heap.evaluate("var d = " + *json + "; d.s");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, text);
    // Spliced raw, the same document ends its string literal mid-way.
    std::string raw = "var e = {\"s\":\"" + text + "\"}; e.s";
    EXPECT_FALSE(heap.evaluate(raw).ok);
}

TEST(HVXMacrosTest, EscapesOnlyTheTwoLineTerminators)
{
    EXPECT_EQ(HVXMacros::escapeScriptLineTerminators("\u2027\u2028\u2029\u202A\xE2\x80"),
              "\u2027\\u2028\\u2029\u202A\xE2\x80");
    EXPECT_EQ(HVXMacros::escapeScriptLineTerminators("plain"), "plain");
}

struct RecordingChecker : HVXLogChecker {
    std::vector<std::string> messages;
    void message(const std::string& text) override { messages.push_back(text); }
};

TEST(HVXMacrosTest, PublisherLogAlwaysWritesItsLineAndTellsTheChecker)
{
    std::vector<std::string> lines;
    auto token = addLogObserver([&](const std::string& line) { lines.push_back(line); });
    auto checker = std::make_shared<RecordingChecker>();
    HVXMacros::setLogChecker(checker);
    HVXMacros::pubLog("Hello");
    EXPECT_EQ(checker->messages, std::vector<std::string>{"Hello"});
    checker.reset(); // not retained: a checker that went away is skipped
    HVXMacros::pubLog("Again");
    removeLogObserver(token);
    EXPECT_EQ(lines, (std::vector<std::string>{"<Harlund> Hello", "<Harlund> Again"}));
}

// A storm of one message (a page or a server making the SDK say it hundreds of times) writes a
// few lines and counts the rest; the checker still hears every message.
TEST(HVXMacrosTest, APublisherLogStormWritesAFewLinesAndCountsTheRest)
{
    Testing::LogCapture log;
    auto checker = std::make_shared<RecordingChecker>();
    HVXMacros::setLogChecker(checker);
    size_t dropped = HVXMacros::pubLogDropped();
    for (int i = 0; i < 300; ++i)
        HVXMacros::pubLog("Invalid Request: {request_id = " + std::to_string(i) + "}");
    EXPECT_EQ(log.count("<Harlund> Invalid Request"), Foundation::RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(HVXMacros::pubLogDropped() - dropped, 300 - Foundation::RepeatedLineLimiter::LinesAlike);
    EXPECT_EQ(checker->messages.size(), 300u);
}

TEST(HVXHostsTest, DefaultsAreHttpsAndTheSettingIsReplaceable)
{
    HVXHosts defaults = HVXHosts::current();
    for (const std::string& origin :
         {defaults.scriptOrigin, defaults.mediaOrigin, defaults.mediationReportingOrigin,
          defaults.reportOrigin, defaults.adExchangeOrigin})
        EXPECT_EQ(origin.rfind("https://", 0), 0u) << origin;
    HVXHosts::set(HVXHosts::allAt("https://127.0.0.1:4443", ".127.0.0.1"));
    EXPECT_EQ(HVXHosts::current().mediaOrigin, "https://127.0.0.1:4443");
    EXPECT_EQ(HVXHosts::current().clickDomains, ".127.0.0.1");
    HVXHosts::reset();
    EXPECT_EQ(HVXHosts::current().scriptOrigin, HVXHosts::DefaultScriptOrigin);
}

} // namespace
