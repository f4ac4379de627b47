#include "libs/json/JsonUTF8Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

const Utf8Case kUtf8Cases[] = {
    {"ascii", "a", true},
    {"two-byte", "\xC3\xA9", true},
    {"cyrillic", "Привет", true},
    {"three-byte", "\xE2\x82\xAC", true},
    {"four-byte", "\xF0\x9F\x98\x80", true},
    {"first two-byte", "\xC2\x80", true},
    {"last two-byte", "\xDF\xBF", true},
    {"first three-byte", "\xE0\xA0\x80", true},
    {"below the surrogates", "\xED\x9F\xBF", true},
    {"above the surrogates", "\xEE\x80\x80", true},
    {"last three-byte", "\xEF\xBF\xBF", true},
    {"first four-byte", "\xF0\x90\x80\x80", true},
    {"last code point", "\xF4\x8F\xBF\xBF", true},
    {"lone continuation", "\x80", false},
    {"continuation after a character", "\xC3\xA9\xA9", false},
    {"overlong two-byte C0", "\xC0\x80", false},
    {"overlong two-byte C1", "\xC1\xBF", false},
    {"overlong three-byte", "\xE0\x9F\xBF", false},
    {"overlong three-byte zero", "\xE0\x80\x80", false},
    {"high surrogate", "\xED\xA0\x80", false},
    {"low surrogate", "\xED\xBF\xBF", false},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false},
    {"F5 lead", "\xF5\x80\x80\x80", false},
    {"FF byte", "\xFF", false},
    {"lead then ASCII",
     "\xC3"
     "A",
     false},
    {"three-byte cut short",
     "\xE2\x82"
     "A",
     false},
    {"four-byte cut short",
     "\xF0\x9F\x98"
     "A",
     false},
    {"lead at the end", "\xC3", false},
    {"two of three at the end", "\xE2\x82", false},
    {"three of four at the end", "\xF0\x9F\x98", false},
};

bool isValid(const std::string& bytes, bool portable)
{
    auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    return portable ? JsonUTF8::isValidPortable(p, bytes.size()) : JsonUTF8::isValid(p, bytes.size());
}

// Every case at every offset across two 16-byte blocks, with and without text after it, so
// that each sequence is seen split across a block boundary and at the very end.
TEST(JsonUTF8Test, BothValidatorsJudgeEverySequenceAtEveryOffset)
{
    for (const auto& c : kUtf8Cases) {
        for (size_t offset = 0; offset <= 33; ++offset) {
            for (const char* after : {"", "z", "0123456789abcdefghij"}) {
                std::string text = std::string(offset, 'a') + c.bytes + after;
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(offset) + " followed by '" +
                             after + "'");
                EXPECT_EQ(isValid(text, false), c.valid);
                EXPECT_EQ(isValid(text, true), c.valid);
            }
        }
    }
    EXPECT_TRUE(isValid("", false));
    EXPECT_TRUE(isValid("", true));
}

TEST(JsonUTF8Test, FragmentsStopAtQuotesBackslashesAndControlBytes)
{
    for (size_t length = 0; length <= 40; ++length) {
        for (char stop : {'"', '\\', '\n', '\x1F'}) {
            std::string body;
            for (size_t i = 0; body.size() < length; ++i)
                body += i % 3 ? "я" : "b";
            body.resize(length);
            if (!JsonUTF8::isValid(reinterpret_cast<const uint8_t*>(body.data()), body.size()))
                body.back() = 'x';
            JsonUTF8Stream stream;
            stream.appendData(body + stop + "tail");
            std::optional<std::string_view> fragment;
            SCOPED_TRACE(std::to_string(length) + " bytes before " + std::to_string(int(stop)));
            ASSERT_TRUE(stream.getStringFragment(fragment));
            ASSERT_TRUE(fragment);
            EXPECT_EQ(*fragment, body);
            EXPECT_EQ(stream.index(), body.size());
        }
    }

    JsonUTF8Stream open;
    open.appendData(std::string(40, 'x'));
    std::optional<std::string_view> fragment;
    EXPECT_FALSE(open.getStringFragment(fragment));

    JsonUTF8Stream broken;
    broken.appendData("abc\xC3(\"");
    ASSERT_TRUE(broken.getStringFragment(fragment));
    EXPECT_FALSE(fragment);
    EXPECT_EQ(broken.index(), 5u);
}

TEST(JsonUTF8Test, ReadBytesAreDroppedWhenMoreArrive)
{
    JsonUTF8Stream stream;
    stream.appendData("abcdef");
    stream.setIndex(4);
    stream.appendData("gh");
    EXPECT_EQ(stream.index(), 0u);
    EXPECT_EQ(stream.stringWithRange(0, stream.length()), "efgh");

    // Lent bytes are read in place; only what is left unread is kept.
    std::string piece = "ijkl";
    stream.setIndex(stream.length());
    stream.lend(piece);
    EXPECT_TRUE(stream.skipCharacters("ij"));
    stream.keepUnconsumed();
    piece = "????";
    EXPECT_EQ(stream.stringWithRange(0, stream.length()), "kl");
    stream.appendData("m");
    EXPECT_EQ(stream.stringWithRange(0, stream.length()), "klm");
    EXPECT_FALSE(stream.skipCharacters("kx"));
    EXPECT_TRUE(stream.skipCharacters("kl"));
    uint8_t unit = 0;
    EXPECT_TRUE(stream.getUnichar(unit));
    EXPECT_EQ(unit, 'm');
    EXPECT_FALSE(stream.getNextUnichar(unit));
}

} // namespace
