#include "libs/json/JsonParser.h"
#include "libs/json/JsonParsing.h"
#include "testing/TypedDump.h"

#include "platform/foundation/String.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using Foundation::Value;

namespace {

struct ParseCase {
    std::string input;
    std::string tree;
};

struct FailureCase {
    std::string input;
    std::string error;
};

std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

TEST(JsonParserTest, DocumentsGiveTheirExactTrees)
{
    const ParseCase cases[] = {
        {"[]", "[]"},
        {" \t\r\n{} \n", "{}"},
        {"[1 , 2\n]", "[i1,i2]"},
        {R"({"b":1,"a":{"c":[true,false,null]}})", R"({"b":i1,"a":{"c":[true,false,null]}})"},
        {R"({"a":1,"a":2})", R"({"a":i2})"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":i3,"b":i2})"},
        // Numbers: plain integers in 64 bits, everything else a decimal.
        {"[-7, 0, -0]", "[i-7,i0,i0]"},
        {"[1.50, 1e2, 2E-3, -.5, 0.0]", "[d1.5,d100,d0.002,d-0.5,d0]"},
        {"[9223372036854775807, -9223372036854775808]", "[i9223372036854775807,i-9223372036854775808]"},
        {"[1234567890123456789012345]", "[d1234567890123456789012345]"},
        {"[12345678901234567890123456789012345678]", "[d12345678901234567890123456789012345678]"},
        {"[0." + std::string(36, '0') + "1]", "[d0." + std::string(36, '0') + "1]"},
        {"[1e127, 5e-128, 10e126]", "[d1" + std::string(127, '0') + ",d0." + std::string(127, '0') + "5,d1" +
                                        std::string(127, '0') + "]"},
        // Strings: escapes, surrogate pairs, raw UTF-8 of every length.
        {R"(["\u00e9\u0041", "\"\\\/\b\f\n\r\t"])", "[\"\xC3\xA9"
                                                    "A\",\"\"\\/\b\f\n\r\t\"]"},
        {R"(["\uD83D\uDE00", "\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\",\"\xF0\x9F\x98\x80\"]"},
        {"[\"Привет, мир\", \"\xE2\x82\xAC\xF0\x9F\x98\x80\", \"\"]",
         "[\"Привет, мир\",\"\xE2\x82\xAC\xF0\x9F\x98\x80\",\"\"]"},
        {R"({"ключ":"значение \"в кавычках\""})", R"({"ключ":"значение "в кавычках""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        JsonParser parser;
        Value tree = parser.objectWithString(c.input);
        EXPECT_EQ(typedDump(tree), c.tree) << parser.error();
    }
}

TEST(JsonParserTest, TreesAreTheStreamParsersToTheKeyOrderAndNumberKind)
{
    // Objects of changing shape and nesting, so that member lists made at a guessed size are
    // both right and wrong; repeated keys; containers as members and elements at every place.
    const std::string documents[] = {
        R"([{"a":1,"b":"x"},{"a":2,"b":"y"},{"a":3},{"a":4,"b":5,"c":6,"d":[]},{}])",
        R"({"z":{"y":{"x":[1,{"w":[[],{}]}]}},"a":[{"k":1,"k":2,"j":3,"k":4}],"b":-0.0})",
        R"([[[1,2],[3]],[],[{"a":[{"b":[{"c":null}]}]}],"s\"\u00e9",true,false,null,1e5,-12])",
        " {\n\t\"\\u0041\" : [ 1 , \"\\/\" ] ,\r\n \"b\" : { } } \n",
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document);
        Value tree = JsonParser().objectWithString(document);
        ASSERT_FALSE(tree.isNull());
        std::string streamError;
        EXPECT_EQ(typedDump(tree),
                  typedDump(JsonParser::streamTree(document, JsonParser().maxDepth(), streamError)));
    }
}

TEST(JsonParserTest, DocumentsDeeperThanFiveHundredLevelsParseUnderAHigherLimit)
{
    JsonParser parser;
    parser.setMaxDepth(2000);
    EXPECT_EQ(typedDump(parser.objectWithString(nested(1500))), nested(1500));
    EXPECT_TRUE(parser.objectWithString(nested(2001)).isNull());
    EXPECT_EQ(parser.error(), "Input depth exceeds max depth of 2000");
}

TEST(JsonParserTest, IntegersBeyondSigned64BitsBecomeDecimalsFromTheirText)
{
    // These once wrapped round; every digit must survive.
    const ParseCase cases[] = {
        {"[9223372036854775808]", "[d9223372036854775808]"},
        {"[-9223372036854775809]", "[d-9223372036854775809]"},
        {"[18446744073709551615]", "[d18446744073709551615]"},
        {"[18446744073709551616]", "[d18446744073709551616]"},
        {"[99999999999999999999]", "[d99999999999999999999]"},
        {"[-99999999999999999999]", "[d-99999999999999999999]"},
        {"[9999999999999999999.9]", "[d9999999999999999999.9]"},
        {"[1844674407370955161.7e3]", "[d1844674407370955161700]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(typedDump(JsonParser().objectWithString(c.input)), c.tree);
    }
}

TEST(JsonParserTest, StringsKeepNulAndSurrogatePairsAsTwoUTF16Units)
{
    Value tree = JsonParser().objectWithString(R"(["a\u0000b", "\uD83D\uDE00"])");
    EXPECT_EQ(tree.at(0).string(), std::string("a\0b", 3));
    EXPECT_EQ(Foundation::toUTF16(tree.at(1).string()).size(), 2u);
}

TEST(JsonParserTest, MalformedDocumentsFailWithTheirExactText)
{
    const FailureCase cases[] = {
        {"", "Unexpected end of input"},
        {" \n\t", "Unexpected end of input"},
        {"5", "Unexpected end of input"},
        {"[1,", "Unexpected end of input"},
        {"[tr", "Unexpected end of input"},
        {R"({"a")", "Unexpected end of input"},
        {R"(["abc)", "Unexpected end of input"},
        {R"(["\u00)", "Unexpected end of input"},
        {"5 ", "Token 'number' not expected before outer-most array or object"},
        {R"("lone")", "Token 'string' not expected before outer-most array or object"},
        {"true ", "Token 'boolean' not expected before outer-most array or object"},
        {"[][]", "Token 'start of array' not expected after outer-most array or object"},
        {"{} {}", "Token 'start of object' not expected after outer-most array or object"},
        {"[]x", "Illegal start of token [x]"},
        {"[1,]", "Token 'end of array' not expected as array value"},
        {"[,1]", "Token 'value separator' not expected at array start"},
        {"[1 2]", "Token 'number' not expected after array value"},
        {R"({"a":1,})", "Token 'end of object' not expected in place of object key"},
        {R"({1:2})", "Token 'number' not expected at beginning of object"},
        {R"({"a" 1})", "Token 'number' not expected after object key"},
        {R"({"a":})", "Token 'end of object' not expected as object value"},
        {R"({"a":1 "b":2})", "Token 'string' not expected after object value"},
        {R"({"a"::1})", "Token 'key-value separator' not expected as object value"},
        {"[null:1]", "Token 'key-value separator' not expected after array value"},
        {"[01]", "Leading zero is illegal in number"},
        {"[-00]", "Leading zero is illegal in number"},
        {"[+1]", "Leading + is illegal in number"},
        {"[-]", "No digits after initial minus"},
        {"[-e5]", "No digits after initial minus"},
        {"[1.]", "No digits after decimal point"},
        {"[-.e1]", "No digits after decimal point"},
        {"[1e]", "No digits in exponent"},
        {"[1E+]", "No digits in exponent"},
        {"[.5]", "Illegal start of token [.]"},
        {"[" + std::string(39, '1') + "]", "Precision is too high"},
        {"[0." + std::string(38, '0') + "1]", "Precision is too high"},
        {"[1e128]", "Exponent out of range"},
        {"[1e-129]", "Exponent out of range"},
        {"[0.5e-128]", "Exponent out of range"},
        {"[1e99999999999999999999]", "Exponent out of range"},
        {"[tru]", "Expected 'true' after initial 't'"},
        {"[fals]", "Expected 'false' after initial 'f'"},
        {"[nul]", "Expected 'null' after initial 'n'"},
        {"[True]", "Illegal start of token [T]"},
        {"[\"a\tb\"]", "Unescaped control character [0x09]"},
        {"[\"a\nb\"]", "Unescaped control character [0x0A]"},
        {"[\"\x1F\"]", "Unescaped control character [0x1F]"},
        {R"(["\x"])", "Illegal escape character"},
        {R"(["\'"])", "Illegal escape character"},
        {R"(["\u12G4"])", "Invalid hex quad"},
        {R"(["\u12"])", "Invalid hex quad"},
        {R"(["\uDE00"])", "Invalid high character in surrogate pair"},
        {R"(["\uD83D"])", "Missing low character in surrogate pair"},
        {R"(["\uD83Dx"])", "Missing low character in surrogate pair"},
        {R"(["\uD83D\n"])", "Missing low character in surrogate pair"},
        {R"(["\uD83D\uZZZZ"])", "Missing low character in surrogate pair"},
        {R"(["\uD83D\u0041"])", "Invalid low character in surrogate pair"},
        {R"(["\uD83D\uD83D"])", "Invalid low character in surrogate pair"},
        // Bytes that are not UTF-8: a lone lead byte, a stray continuation, an overlong
        // slash, an encoded surrogate, a code point above U+10FFFF, a truncated sequence
        // cut off by the closing quote.
        {"[\"\xC3\"]", "Broken Unicode encoding"},
        {"[\"a\x80\"]", "Broken Unicode encoding"},
        {"[\"\xC0\xAF\"]", "Broken Unicode encoding"},
        {"[\"\xED\xA0\x80\"]", "Broken Unicode encoding"},
        {"[\"\xF4\x90\x80\x80\"]", "Broken Unicode encoding"},
        {"[\"\xE2\x82\"]", "Broken Unicode encoding"},
        {"[\"ok\\n\xFF\"]", "Broken Unicode encoding"},
        // A byte-order mark cannot begin a token; a high byte reads as its Latin-1 letter.
        {"\xEF\xBB\xBF[]", "Illegal start of token [\xC3\xAF]"},
        {"\x01[]", "Illegal start of token [\x01]"},
        {"\f[]", "Illegal start of token [\f]"},
        {nested(33), "Input depth exceeds max depth of 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        JsonParser parser;
        EXPECT_TRUE(parser.objectWithString(c.input).isNull());
        EXPECT_EQ(parser.error(), c.error);
    }
}

TEST(JsonParserTest, DepthLimitCountsOpenContainers)
{
    JsonParser parser;
    EXPECT_EQ(typedDump(parser.objectWithString(nested(32))), nested(32));

    std::string objects;
    for (int i = 0; i < 32; ++i)
        objects += R"({"k":)";
    objects += "1" + std::string(32, '}');
    EXPECT_TRUE(parser.objectWithString(objects).isDictionary()) << parser.error();
    EXPECT_TRUE(parser.objectWithString("[" + objects + "]").isNull());
    EXPECT_EQ(parser.error(), "Input depth exceeds max depth of 32");

    parser.setMaxDepth(2);
    EXPECT_TRUE(parser.objectWithString(nested(2)).isArray());
    EXPECT_TRUE(parser.objectWithString(R"([{"a":[]}])").isNull());
    EXPECT_EQ(parser.error(), "Input depth exceeds max depth of 2");
}

TEST(JsonParserTest, AbsentInputAndErrorObjects)
{
    JsonParser parser;
    EXPECT_TRUE(parser.objectWithData(nullptr).isNull());
    EXPECT_EQ(parser.error(), "Input was 'nil'");
    EXPECT_TRUE(parser.objectWithString(std::nullopt).isNull());
    EXPECT_EQ(parser.error(), "Input was 'nil'");

    Foundation::ErrorPtr error;
    EXPECT_TRUE(parser.objectWithString("[1,", &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "org.tolvarind.JsonParser.ErrorDomain");
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), "Unexpected end of input");

    Foundation::ErrorPtr untouched;
    EXPECT_TRUE(parser.objectWithString("[1]", &untouched).isArray());
    EXPECT_FALSE(untouched);
    EXPECT_EQ(typedDump(parser.objectWithData(Foundation::Data::fromString(R"({"x":[1.5]})"))),
              R"({"x":[d1.5]})");
}

TEST(JsonParserTest, JSONValueLogsEveryFailureAndAnswersNull)
{
    Testing::LogCapture log;
    EXPECT_EQ(typedDump(JSONValue(R"({"srv":"http://127.0.0.1/"})")), R"({"srv":"http://127.0.0.1/"})");
    EXPECT_EQ(typedDump(JSONValue(Foundation::Data::fromString("[true]"))), "[true]");
    EXPECT_TRUE(log.lines().empty());

    EXPECT_TRUE(JSONValue("[1,]").isNull());
    EXPECT_TRUE(JSONValue(Foundation::Data::fromString("")).isNull());
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "-JSONValue failed. Error is: Token 'end of array' not expected as array value",
                  "-JSONValue failed. Error is: Unexpected end of input",
              }));
}

} // namespace
