#include "sdk/cadrelle/CdJSON.h"
#include "sdk/cadrelle/CdJsonParser.h"
#include "sdk/cadrelle/NSString_CdJSON.h"

#include "sdk/cadrelle/tests/CdJsonTrace.h"
#include "testing/LogCapture.h"
#include "testing/TypedDump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Foundation::Value;

namespace {

// The text in a heap block of exactly its size, so that a read past its end is caught.
class ExactText {
public:
    explicit ExactText(std::string_view text)
        : m_bytes(std::make_unique<char[]>(text.size())), m_size(text.size())
    {
        std::copy(text.begin(), text.end(), m_bytes.get());
    }
    std::string_view view() const { return {m_bytes.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_bytes;
    size_t m_size;
};

std::string nestedText(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

struct ParseCase {
    std::string input;
    std::string tree;
};

TEST(CdJsonParserTest, DocumentsGiveTheirTreesWithEveryNumberADecimal)
{
    const ParseCase cases[] = {
        {"[1 2 3]", "[d1,d2,d3]"},
        {R"({"a":1 "b":2})", R"({"a":d1,"b":d2})"},
        {" \t\v\f\r\n{}\v\f ", "{}"},
        {"[-0, 0.5, 1e5, 1E-5, 0.1, -12.50, 1e+2]", "[d0,d0.5,d100000,d0.00001,d0.1,d-12.5,d100]"},
        {"[12345678901234567890123, -0.000000000000000000001]",
         "[d12345678901234567890123,d-0.000000000000000000001]"},
        {"[true,false,null]", "[true,false,null]"},
        {R"(["\u00e9", "\ud83d\ude00", "\u0041\u00DF"])", R"(["é","😀","Aß"])"},
        {R"(["\"\\\/\b\f\n\r\t", "é/"])", "[\"\"\\/\b\f\n\r\t\",\"é/\"]"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":d3,"b":d2})"},
        {R"({"a" : [ {} , [] ] , "": ""})", R"({"a":[{},[]],"":""})"},
        // The text ends at its first NUL byte.
        {std::string("[1]\0garbage", 11), "[d1]"},
        {nestedText(512), ""},
    };
    for (const auto& c : cases) {
        ExactText text(c.input);
        CdJsonParser parser;
        Value tree = parser.objectWithString(text.view());
        ASSERT_FALSE(tree.isNull()) << c.input << ": " << traceText(parser);
        if (!c.tree.empty()) {
            EXPECT_EQ(typedDump(tree), c.tree) << c.input;
        }
        EXPECT_TRUE(parser.errorTrace().empty());
    }
}

TEST(CdJsonParserTest, ContainersInsideContainersKeepTheirPlaces)
{
    // Inner containers large enough that the parser's stacks grow while the outer ones wait.
    std::string inner = "{", innerTree = "{", list = "[", listTree = "[";
    for (int i = 0; i < 100; ++i) {
        std::string n = std::to_string(i), comma = i ? "," : "";
        inner += comma + "\"k" + n + "\":\"v" + n + "\"";
        innerTree += comma + "\"k" + n + "\":\"v" + n + "\"";
        list += comma + "[" + n + ",{\"x\":[" + n + ",[]]}]";
        listTree += comma + "[d" + n + ",{\"x\":[d" + n + ",[]]}]";
    }
    inner += "}", innerTree += "}", list += "]", listTree += "]";
    CdJsonParser parser;
    Value tree = parser.objectWithString(ExactText("{\"a\":\"first\",\"b\":" + inner + ",\"c\":" + list +
                                                   ",\"d\":[" + inner + "," + list + "],\"e\":\"last\"}")
                                             .view());
    EXPECT_EQ(typedDump(tree), "{\"a\":\"first\",\"b\":" + innerTree + ",\"c\":" + listTree + ",\"d\":[" +
                                   innerTree + "," + listTree + "],\"e\":\"last\"}");
}

TEST(CdJsonParserTest, StringsAreReadRightWhereverTheirSpecialBytesFall)
{
    // A string's bytes are looked at several at a time: put what stops a plain run, and bytes
    // that are no UTF-8, at every place in and across the first words of a string.
    const std::string plain = "abcdefghijklmnopqrstuvwx";
    for (size_t at = 0; at <= 20; ++at) {
        auto parse = [&](const std::string& inserted, CdJsonParser& parser) {
            std::string text = "[\"" + plain.substr(0, at) + inserted + plain.substr(at) + "\"]";
            return parser.objectWithString(ExactText(text).view());
        };
        auto expectString = [&](const std::string& inserted, const std::string& read) {
            CdJsonParser parser;
            Value tree = parse(inserted, parser);
            EXPECT_EQ(tree.at(0).string(), plain.substr(0, at) + read + plain.substr(at))
                << at << ": " << traceText(parser);
        };
        auto expectRefusal = [&](const std::string& inserted, const std::string& trace) {
            CdJsonParser parser;
            EXPECT_TRUE(parse(inserted, parser).isNull()) << at;
            EXPECT_EQ(traceText(parser), trace + " | 3 Expected value while parsing array") << at;
        };
        expectString("\\n", "\n");
        expectString("\\\"", "\"");
        expectString("\\\\", "\\");
        expectString(" \x7f~!#[]", " \x7f~!#[]");
        expectString("\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac");
        expectString("\xef\xbf\xbd\\t", "\xef\xbf\xbd\t");
        expectRefusal("\x1f", "5 Unescaped control character '0x1f'");
        expectRefusal("\xc3\xa9\x01", "5 Unescaped control character '0x1'");
        expectRefusal("\xff", "3 Invalid UTF-8 in string");
        expectRefusal("\xff\\n", "3 Invalid UTF-8 in string");
        expectRefusal("\xc3\\n", "3 Invalid UTF-8 in string");
        expectRefusal("\xed\xa0\x80\"", "3 Invalid UTF-8 in string");
    }
}

TEST(CdJsonParserTest, EscapedNulAndDecimalsKeepTheirExactForm)
{
    CdJsonParser parser;
    Value tree = parser.objectWithString(R"(["a\u0000b", 0.1, 3.14159265358979323846264338327950288])");
    ASSERT_TRUE(tree.isArray());
    EXPECT_EQ(tree.at(0).string(), std::string("a\0b", 3));
    // One tenth exactly, with no binary rounding, and 36 digits of pi.
    EXPECT_EQ(tree.at(1).decimalValue(), Foundation::Decimal::fromMantissa(1, -1, false));
    EXPECT_EQ(tree.at(2).decimalValue().toString(), "3.14159265358979323846264338327950288");
}

struct FailureCase {
    std::string input;
    std::string trace;
};

TEST(CdJsonParserTest, RefusalsLeaveTheirTraceInnermostFirst)
{
    const std::string expectedValue = " | 3 Expected value while parsing array";
    const FailureCase cases[] = {
        {"", "11 Unexpected end of string"},
        {"  ", "11 Unexpected end of string"},
        {"/* comment */ {}", "3 Unrecognised leading character"},
        {"true", "4 Valid fragment, but not JSON"},
        {"{}x", "10 Garbage after JSON"},
        {"[1,]", "9 Trailing comma disallowed in array"},
        {"[1 , \n]", "9 Trailing comma disallowed in array"},
        {R"({"a":1,})", "9 Trailing comma disallowed in object"},
        {"[,1]", "3 Unrecognised leading character" + expectedValue},
        {"[1,,2]", "3 Unrecognised leading character" + expectedValue},
        {"[1", "11 End of input while parsing array"},
        {"[1 ", "11 End of input while parsing array"},
        {"[ ", "11 Unexpected end of string" + expectedValue},
        {R"({"a":1)", "11 End of input while parsing object"},
        {"{1:2}", "3 Object key string expected"},
        {R"({"a)", "11 Unexpected EOF while parsing string | 3 Object key string expected"},
        {R"({"a" 1})", "3 Expected ':' separating key and value"},
        {R"({"a":})", "3 Unrecognised leading character | 3 Object value expected for key: a"},
        {R"({"outer":{"a":1,"b":})",
         "3 Unrecognised leading character | 3 Object value expected for key: b | "
         "3 Object value expected for key: outer"},
        {"[tru]", "3 Expected 'true'" + expectedValue},
        {"[fals]", "3 Expected 'false'" + expectedValue},
        {"[nul", "3 Expected 'null'" + expectedValue},
        {"[01]", "2 Leading 0 disallowed in number" + expectedValue},
        {"[+1]", "2 Leading + disallowed in number" + expectedValue},
        {"[-]", "2 No digits after initial minus" + expectedValue},
        {"[-a]", "2 No digits after initial minus" + expectedValue},
        {"[1.]", "2 No digits after decimal point" + expectedValue},
        {"[1e]", "2 No digits after exponent" + expectedValue},
        {"[1e+]", "2 No digits after exponent" + expectedValue},
        {"[.5]", "3 Unrecognised leading character" + expectedValue},
        {"[1e999]", "2 Failed creating decimal instance" + expectedValue},
        {"[\"a\tb\"]", "5 Unescaped control character '0x9'" + expectedValue},
        {"[\"abc", "11 Unexpected EOF while parsing string" + expectedValue},
        {"[\"abc\\", "11 Unexpected EOF while parsing string" + expectedValue},
        {R"(["\x"])", "8 Illegal escape sequence '0x78'" + expectedValue},
        {R"(["\u12G4"])",
         "6 Missing hex digit in quad | 6 Missing hex quad | 6 Broken unicode character" + expectedValue},
        {R"(["\u12)",
         "6 Missing hex digit in quad | 6 Missing hex quad | 6 Broken unicode character" + expectedValue},
        {R"(["\udc00"])",
         "6 Invalid high character in surrogate pair | 6 Broken unicode character" + expectedValue},
        {R"(["\ud800x"])",
         "6 Missing low character in surrogate pair | 6 Broken unicode character" + expectedValue},
        {R"(["\ud800\)",
         "6 Missing low character in surrogate pair | 6 Broken unicode character" + expectedValue},
        {R"(["\ud800\u12x4"])", "6 Missing hex digit in quad | 6 Missing low character in surrogate pair | "
                                "6 Broken unicode character" +
                                    expectedValue},
        {R"(["\ud800\u0041"])", "6 Invalid low surrogate char | 6 Broken unicode character" + expectedValue},
        // Bytes that are no UTF-8, an encoded lone surrogate among them, and a sequence the
        // input cuts off.
        {"[\"\xff\"]", "3 Invalid UTF-8 in string" + expectedValue},
        {"[\"\xed\xa0\x80\"]", "3 Invalid UTF-8 in string" + expectedValue},
        {"[\"\xe2\x82", "3 Invalid UTF-8 in string" + expectedValue},
        {"[\xc3\xa9]", "3 Unrecognised leading character" + expectedValue},
        {"\xef\xbb\xbf[]", "3 Unrecognised leading character"},
    };
    for (const auto& c : cases) {
        ExactText text(c.input);
        CdJsonParser parser;
        EXPECT_TRUE(parser.objectWithString(text.view()).isNull()) << c.input;
        EXPECT_EQ(traceText(parser), c.trace) << c.input;
        // Each error carries the one before it.
        const auto& trace = parser.errorTrace();
        for (size_t i = 1; i < trace.size(); ++i)
            EXPECT_EQ(trace[i]->underlyingError(), trace[i - 1]) << c.input;
        if (!trace.empty()) {
            EXPECT_EQ(trace.front()->underlyingError(), nullptr) << c.input;
        }
    }
}

TEST(CdJsonParserTest, FragmentsAndTheAbsentText)
{
    CdJsonParser parser;
    std::optional<Value> fragment = parser.fragmentWithString("true");
    ASSERT_TRUE(fragment);
    EXPECT_EQ(typedDump(*fragment), "true");
    ASSERT_TRUE(parser.fragmentWithString(" \"x\" "));
    ASSERT_TRUE(parser.fragmentWithString("null"));
    EXPECT_TRUE(parser.fragmentWithString("null")->isNull());

    EXPECT_FALSE(parser.fragmentWithString("truex"));
    EXPECT_EQ(traceText(parser), "10 Garbage after JSON");
    EXPECT_FALSE(parser.fragmentWithString(std::nullopt));
    EXPECT_EQ(traceText(parser), "12 Input was 'nil'");
    // A success clears the last failure's trace.
    EXPECT_TRUE(parser.fragmentWithString("1"));
    EXPECT_TRUE(parser.errorTrace().empty());
}

TEST(CdJsonParserTest, NestingStopsPastTheLimit)
{
    CdJsonParser parser;
    EXPECT_TRUE(parser.objectWithString(nestedText(513)).isNull());
    const auto& trace = parser.errorTrace();
    ASSERT_EQ(trace.size(), 513u);
    EXPECT_EQ(trace.front()->code(), 7);
    EXPECT_EQ(trace.front()->localizedDescription(), "Nested too deep");
    EXPECT_EQ(trace.back()->localizedDescription(), "Expected value while parsing array");
    // The same parser reads the next text from depth 0.
    EXPECT_FALSE(parser.objectWithString(nestedText(512)).isNull());

    parser.setMaxDepth(2);
    EXPECT_FALSE(parser.objectWithString(R"({"a":[]})").isNull());
    EXPECT_TRUE(parser.objectWithString(R"({"a":[[]]})").isNull());
    parser.setMaxDepth(0);
    EXPECT_FALSE(parser.objectWithString(nestedText(2000)).isNull());
}

TEST(CdJsonParserTest, TheFacadeHandsOutTheOutermostErrorAndKeepsTheTrace)
{
    CdJSON json;
    EXPECT_EQ(json.maxDepth(), 512u);
    Foundation::ErrorPtr error;
    EXPECT_FALSE(json.objectWithString(R"([{"a":x}])", false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3);
    EXPECT_EQ(error->localizedDescription(), "Expected value while parsing array");
    EXPECT_EQ(error->underlyingError()->localizedDescription(), "Object value expected for key: a");
    EXPECT_EQ(traceText(json), "3 Unrecognised leading character | 3 Object value expected for key: a | "
                               "3 Expected value while parsing array");

    // A success leaves the facade's trace as it was; scalars need allowScalar.
    std::optional<Value> scalar = json.fragmentWithString("1.5", &error);
    ASSERT_TRUE(scalar);
    EXPECT_EQ(typedDump(*scalar), "d1.5");
    EXPECT_EQ(json.errorTrace().size(), 3u);
    EXPECT_FALSE(json.objectWithString("1.5", &error));
    EXPECT_EQ(error->localizedDescription(), "Valid fragment, but not JSON");
    EXPECT_EQ(traceText(json), "4 Valid fragment, but not JSON");
    EXPECT_TRUE(json.objectWithString(std::nullopt).isNull());
    EXPECT_EQ(traceText(json), "12 Input was 'nil'");

    // The limit goes to both workers.
    json.setMaxDepth(1);
    EXPECT_EQ(json.maxDepth(), 1u);
    EXPECT_FALSE(json.objectWithString("[[]]", nullptr));
    EXPECT_FALSE(json.stringWithObject(Value(Foundation::Array{Value(Foundation::Array{})}), &error));
    EXPECT_EQ(error->localizedDescription(), "Nested too deep");
}

// Read element by element, a text answers what it answers whole, leaves the same trace, and
// an outermost array's elements arrive one by one, in order, as the whole array holds them;
// the elements before a refusal have arrived when it is answered.
TEST(CdJsonParserTest, AnArrayReadElementByElementGivesWhatTheWholeTextGives)
{
    const ParseCase cases[] = {
        {R"([{"id": 1, "cats": "3#7", "x": [1, [2, {"y": []}]]} {"id": "2"}, 17, "s", [], {}, null])", ""},
        {" \v[]\f ", ""},
        {"[[[1], 2], 3]", ""},
        {R"({"a": [1, 2], "b": {"c": [3]}})", ""},
        {std::string("[1, 2]\0[3]", 10), ""},
        {nestedText(512), ""},
        // Refused: inside an element, between elements, after the array, past the nesting limit.
        {R"([{"id": 1}, {"id": 2,}, {"id": 3}])", "1"},
        {"[1, 2, [3, 4,]]", "2"},
        {"[1, 2 x]", "2"},
        {"[1, 2] 3", "2"},
        {"[1, 2", "2"},
        {nestedText(513), "0"},
        {"17", "0"},
        {"", "0"},
    };
    for (const auto& c : cases) {
        ExactText text(c.input);
        CdJsonParser whole, byElement;
        Value tree = whole.objectWithString(text.view());
        Foundation::Array elements;
        Value answer =
            byElement.objectWithString(text.view(), [&](Value&& element) { elements.push_back(std::move(element)); });
        EXPECT_EQ(traceText(byElement), traceText(whole)) << c.input;
        if (!c.tree.empty()) {
            // Refused: the count of elements read before the refusal.
            EXPECT_TRUE(answer.isNull()) << c.input;
            EXPECT_EQ(std::to_string(elements.size()), c.tree) << c.input;
        } else if (tree.isArray()) {
            EXPECT_EQ(typedDump(answer), "[]") << c.input;
            EXPECT_EQ(typedDump(Value(elements)), typedDump(tree)) << c.input;
        } else {
            EXPECT_EQ(typedDump(answer), typedDump(tree)) << c.input;
            EXPECT_TRUE(elements.empty()) << c.input;
        }
    }
    // The parser reads its next text whole again.
    CdJsonParser parser;
    parser.objectWithString("[1, 2]", [](Value&&) {});
    EXPECT_EQ(typedDump(parser.objectWithString("[1, [2]]")), "[d1,[d2]]");
}

TEST(CdJsonParserTest, JSONValueLogsTheWholeTraceOnFailure)
{
    Testing::LogCapture log;
    EXPECT_EQ(typedDump(NSString_CdJSON::JSONValue(Foundation::Data::fromString(R"({"srv":"x"})"))),
              R"({"srv":"x"})");
    EXPECT_TRUE(NSString_CdJSON::JSONValue("[1,]").isNull());
    EXPECT_FALSE(NSString_CdJSON::JSONFragmentValue("[1 x]"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].rfind("-JSONValue failed. Error trace is: (", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("Trailing comma disallowed in array"), std::string::npos);
    EXPECT_EQ(log.lines()[1].rfind("-JSONFragmentValue failed. Error trace is: (", 0), 0u) << log.lines()[1];
    // Innermost cause first.
    EXPECT_LT(log.lines()[1].find("Unrecognised leading character"),
              log.lines()[1].find("Expected value while parsing array"));
    // Read element by element, the same line.
    int elements = 0;
    EXPECT_TRUE(NSString_CdJSON::JSONValue(Foundation::Data::fromString("[1, 2,]"), [&](Value&&) { ++elements; })
                    .isNull());
    EXPECT_EQ(elements, 2);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[2].rfind("-JSONValue failed. Error trace is: (", 0), 0u) << log.lines()[2];
}

} // namespace
