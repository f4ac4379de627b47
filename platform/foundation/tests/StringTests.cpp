#include "platform/foundation/JsonStringScanning.h"
#include "platform/foundation/String.h"
#include "platform/foundation/StringSearch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

using namespace Foundation;

namespace {

TEST(StringTest, LengthsAndRangesCountUTF16Units)
{
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("ёлка"), 4u);
    EXPECT_EQ(utf16Length("a😀b"), 4u); // the emoji takes a surrogate pair
    EXPECT_EQ(substringUTF16("a😀b", 1, 2), "😀");
    EXPECT_EQ(substringUTF16("Привет", 2, 100), "ивет");
    EXPECT_EQ(substringUTF16("abc", 5, 1), "");
    EXPECT_EQ(fromUTF16(toUTF16("смешанный mixed 😀")), "смешанный mixed 😀");
    EXPECT_EQ(toUTF16("a\xFF"
                      "b"),
              u"a\uFFFD"
              "b");
    EXPECT_FALSE(isValidUTF8("a\xC3"));
    EXPECT_TRUE(isValidUTF8("ж"));
    EXPECT_TRUE(isValidUTF8(std::string_view())); // no bytes to point at
    EXPECT_TRUE(isValidUTF8Scalar(std::string_view()));
}

TEST(StringTest, ValidUTF8IsTheStrictFormWhereverItFalls)
{
    const std::pair<std::string, bool> cases[] = {
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEE\x80\x80", true},
        {"\xEF\xBF\xBD", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\x7F", true},
        // Overlong forms, surrogates, past U+10FFFF, stray and cut-off bytes.
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xED\xBF\xBF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xFF", false},
        {"\xC2\x41", false},
        {"\xE2\x82\x41", false},
        {"\xF0\x90\x80\x41", false},
    };
    // Each case after 0 to 33 ASCII bytes (so across the vector check's 16-byte blocks),
    // followed by ASCII bytes and at the very end; the check a character at a time agrees.
    for (const auto& [sequence, valid] : cases) {
        for (size_t before = 0; before < 34; ++before) {
            std::string lead(before, 'a');
            EXPECT_EQ(isValidUTF8(lead + sequence + "bcdefghij"), valid) << before << " " << sequence;
            EXPECT_EQ(isValidUTF8Scalar(lead + sequence + "bcdefghij"), valid) << before << " " << sequence;
            EXPECT_EQ(isValidUTF8(lead + sequence), valid) << before << " " << sequence;
            if (valid && sequence.size() > 1) {
                EXPECT_FALSE(isValidUTF8(lead + sequence.substr(0, sequence.size() - 1))) << before;
            }
        }
    }
}

TEST(StringTest, JsonStringStopIsTheFirstSpecialByteWhereverItFalls)
{
    // Each stopping byte at every place of a run up to 40 bytes long (across the 16-byte
    // blocks), with a byte from 0x80 up just before it, just after it, or nowhere.
    for (char stopByte : {'\0', '\x1F', '"', '\\'}) {
        for (size_t at = 0; at < 40; ++at) {
            for (int high : {-1, 0, 1}) {
                std::string run(48, 'a');
                run[at] = stopByte;
                if (high < 0 && at > 0)
                    run[at - 1] = char(0xD0);
                if (high > 0)
                    run[at + 1] = char(0xD0);
                bool nonASCII = false;
                const char* stop = findJsonStringStop(run.data(), run.data() + run.size(), nonASCII);
                EXPECT_EQ(stop - run.data(), std::ptrdiff_t(at)) << at;
                EXPECT_EQ(nonASCII, high < 0 && at > 0) << at << " " << high;
            }
        }
    }
    // No stop: the end, with the high byte that came before it.
    for (size_t length = 0; length < 40; ++length) {
        std::string run(length, ' ');
        if (length > 0)
            run[length - 1] = char(0x80);
        bool nonASCII = false;
        EXPECT_EQ(findJsonStringStop(run.data(), run.data() + run.size(), nonASCII), run.data() + length);
        EXPECT_EQ(nonASCII, length > 0);
    }
}

struct SearchCase {
    const char* haystack;
    const char* needle;
    unsigned options;
    Range expected;
};

TEST(StringTest, SearchHonoursCaseAndDiacriticOptions)
{
    const SearchCase cases[] = {
        {"Ёлка", "елка", 0, {}},
        {"Ёлка", "елка", CaseInsensitiveSearch, {}},
        {"Ёлка", "елка", CaseInsensitiveSearch | DiacriticInsensitiveSearch, {0, 4}},
        {"Мой сериал", "мои", CaseInsensitiveSearch | DiacriticInsensitiveSearch, {0, 3}},
        {"Мой сериал", "мои", CaseInsensitiveSearch, {}},
        {"café au lait", "CAFE", CaseInsensitiveSearch | DiacriticInsensitiveSearch, {0, 4}},
        {"abcabc", "bc", BackwardsSearch, {4, 2}},
        {"abcabc", "bc", AnchoredSearch, {}},
        {"abcabc", "ab", AnchoredSearch, {0, 2}},
        {"abcabc", "bc", AnchoredSearch | BackwardsSearch, {4, 2}},
        {"😀Теория", "теория", CaseInsensitiveSearch, {2, 6}},
        {"abc", "", 0, {}},
        {"", "a", 0, {}},
        // A match takes whole characters: a precomposed "é" is not an "e", a combining mark
        // after an "e" is a character of its own, a ligature folds to two letters.
        {"café", "cafe", 0, {}},
        {"cafe\u0301", "cafe", 0, {0, 4}},
        {"ﬁne", "fi", CaseInsensitiveSearch, {0, 1}},
        {"ﬁne", "f", CaseInsensitiveSearch, {}},
        {"Straße", "SS", CaseInsensitiveSearch, {4, 1}},
        {"Йод и йогурт", "ЙО", CaseInsensitiveSearch | BackwardsSearch, {6, 2}},
        {"Тёмные тайны",
         "ТАЙНЫ",
         CaseInsensitiveSearch | DiacriticInsensitiveSearch | AnchoredSearch | BackwardsSearch,
         {7, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle);
        EXPECT_EQ(rangeOfString(c.haystack, c.needle, c.options), c.expected);
        // The same needle prepared once and searched for in many texts answers alike.
        const StringSearch search(c.needle, c.options);
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(search.rangeIn(c.haystack), c.expected);
            EXPECT_EQ(search.foundIn(c.haystack), c.expected.found());
        }
    }
    EXPECT_EQ(rangeOfString("abcabc", "abc", 0, Range{1, 5}), (Range{3, 3}));
}

TEST(StringTest, ComparisonOptions)
{
    EXPECT_EQ(compare("a", "B"), ComparisonResult::Descending);
    EXPECT_EQ(compare("a", "B", CaseInsensitiveSearch), ComparisonResult::Ascending);
    EXPECT_EQ(compare("file10", "file9", NumericSearch), ComparisonResult::Descending);
    EXPECT_EQ(compare("file10", "file9"), ComparisonResult::Ascending);
    EXPECT_EQ(compare("Ёж", "еж", CaseInsensitiveSearch | DiacriticInsensitiveSearch),
              ComparisonResult::Same);
    EXPECT_TRUE(equalIgnoringCase("ПРИВЕТ", "привет"));
    EXPECT_TRUE(equalIgnoringCase("Content-Type", "content-TYPE"));
    EXPECT_FALSE(equalIgnoringCase("X-Id", "X-Id2"));
    EXPECT_FALSE(equalIgnoringCase("[", "{")); // only letters fold
    EXPECT_EQ(compare("Ep10", "ep9", CaseInsensitiveSearch | NumericSearch), ComparisonResult::Descending);
    EXPECT_EQ(compare("Z", "a", LiteralSearch), ComparisonResult::Ascending);
    // Russian collation puts "ё" right after "е", before "ж"; plain code-point order does not.
    EXPECT_EQ(localizedCompare("ёж", "жук"), ComparisonResult::Ascending);
    EXPECT_EQ(compare("ёж", "жук", LiteralSearch), ComparisonResult::Descending);
}

TEST(StringTest, SplittingReplacingTrimmingAndCase)
{
    EXPECT_EQ(componentsSeparatedByString("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(componentsSeparatedByString("abc", ""), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(componentsSeparatedByCharacters("a b\tc", " \t"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(replaceOccurrences("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(replaceOccurrences("Ёж и ЕЖ", "еж", "x", CaseInsensitiveSearch | DiacriticInsensitiveSearch),
              "x и x");
    EXPECT_EQ(trim(" \t\n слово \u00a0\r\n"), "слово");
    EXPECT_EQ(trim(" a \n", CharacterSet::Whitespace), "a \n");
    EXPECT_EQ(trimCharacters("\"quoted\"", "\""), "quoted");
    EXPECT_EQ(uppercase("ёлка straße"), "ЁЛКА STRASSE");
    EXPECT_EQ(lowercase("ПРИВЕТ"), "привет");
    EXPECT_EQ(capitalized("hello wORLD"), "Hello World");
}

TEST(StringTest, PercentEscapes)
{
    EXPECT_EQ(addingPercentEscapes("a b/c?d=ё#x%"), "a%20b/c?d=%D1%91#x%25");
    EXPECT_EQ(percentEscape("a b&c=d", "-_.~"), "a%20b%26c%3Dd");
    EXPECT_EQ(percentEscapeURL("a+b/c", "", "+/"), "a%2Bb%2Fc");
    EXPECT_EQ(removingPercentEscapes("%D1%91%20x").value_or("?"), "ё x");
    EXPECT_FALSE(removingPercentEscapes("%G1"));
    EXPECT_FALSE(removingPercentEscapes("abc%4"));
    EXPECT_FALSE(removingPercentEscapes("%FF"));
}

TEST(StringTest, ControlCharactersAndBytesThatAreNotUTF8AreEscapedForATerminal)
{
    const std::pair<std::string, std::string> cases[] = {
        {"tap Смотреть «да» 😀 \\n", "tap Смотреть «да» 😀 \\n"},
        // A colour, a title, a cursor move and a bell.
        {"\x1b[31mred\x1b]0;title\x07", "\\x1b[31mred\\x1b]0;title\\x07"},
        {"a\tb\rc\x7F", "a\\x09b\\x0dc\\x7f"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        // The C1 controls in UTF-8 (CSI, NEL), beside the first character after them.
        {"\xC2\x9B"
         "2J\xC2\x85\xC2\xA0",
         "\\xc2\\x9b2J\\xc2\\x85\xC2\xA0"},
        // Stray, cut-off, overlong and surrogate forms: each byte that is no character.
        {"\xFF\xFE", "\\xff\\xfe"},
        {"\xD0", "\\xd0"},
        {"\xE2\x82"
         "A",
         "\\xe2\\x82A"},
        {"\xC0\x9B", "\\xc0\\x9b"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(escapingControlCharacters(text), shown) << text;
}

TEST(StringTest, XMLEscapingKeepsWhitespaceOfAttributesAndDropsWhatXMLCannotHold)
{
    struct Case {
        const char* text;
        XMLPlace place;
        const char* escaped;
    };
    const Case cases[] = {
        {"a < b && c > \"d\"", XMLPlace::Text, "a &lt; b &amp;&amp; c &gt; \"d\""},
        {"a < b && c > \"d\"", XMLPlace::Attribute, "a &lt; b &amp;&amp; c &gt; &quot;d&quot;"},
        {"one\ttwo\nthree\r", XMLPlace::Text, "one\ttwo\nthree\r"},
        {"one\ttwo\nthree\r", XMLPlace::Attribute, "one&#9;two&#10;three&#13;"},
        {"bell\x07 and\x1b escape, ёлка", XMLPlace::Text, "bell and escape, ёлка"},
    };
    for (const auto& [text, place, escaped] : cases)
        EXPECT_EQ(escapingXML(text, place), escaped) << text;
}

TEST(StringTest, CharsetConversionByName)
{
    // "Привет" in windows-1251.
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    EXPECT_EQ(decodeCharset(cp1251, "windows-1251").value_or("?"), "Привет");
    EXPECT_EQ(decodeCharset(cp1251, "WINDOWS-1251").value_or("?"), "Привет");
    EXPECT_EQ(encodeCharset("Привет", "windows-1251").value_or("?"), cp1251);
    EXPECT_EQ(decodeCharset("caf\xE9", "ISO-8859-1").value_or("?"), "café");
    EXPECT_EQ(latin1ToUTF8("caf\xE9"), "café");
    EXPECT_FALSE(decodeCharset("\xFF\xFE", "utf-8"));
    EXPECT_FALSE(decodeCharset("abc", "no-such-charset"));
}

} // namespace
