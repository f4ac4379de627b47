// The HTML text categories: entity escaping and unescaping, plain text from HTML, line breaks,
// whitespace, tag stripping and links.
#include "toolkit/categories/NSStringHTML.h"
#include "toolkit/categories/NSStringHTMLEntityAdditions.h"

#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using HTMLConversion = std::function<std::string(std::string_view)>;

struct HTMLTextCase {
    const char* what;
    HTMLConversion convert;
    std::string input;
    std::string expected;
};

TEST(HTMLText, ConvertsAsTheTableSays)
{
    Toolkit::registerClasses();
    const HTMLConversion escapeHTML = NSStringHTMLEntityAdditions::ent_stringByEscapingForHTML;
    const HTMLConversion escapeAscii = NSStringHTMLEntityAdditions::ent_stringByEscapingForAsciiHTML;
    const HTMLConversion unescape = NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML;
    const HTMLConversion plain = NSStringHTML::stringByConvertingHTMLToPlainText;
    const HTMLConversion brs = NSStringHTML::stringWithNewLinesAsBRs;
    const HTMLConversion squeeze = NSStringHTML::stringByRemovingNewLinesAndWhitespace;
    const HTMLConversion strip = NSStringHTML::stringByStrippingTags;
    const HTMLConversion link = NSStringHTML::stringByLinkifyingURLs;
    const HTMLConversion escapedUnicode = NSStringHTML::escapedUnicode;
    const HTMLConversion convert = [](std::string_view text) { return *NSStringHTML::convertEntities(text); };

    const HTMLTextCase cases[] = {
        {"html escapes <", escapeHTML, "a<b", "a&lt;b"},
        {"html leaves é and Cyrillic", escapeHTML, "café Ж", "café Ж"},
        {"html escapes its specials", escapeHTML, "\"'&>€—", "&quot;&apos;&amp;&gt;&euro;&mdash;"},
        {"ascii names é", escapeAscii, "café", "caf&eacute;"},
        {"ascii numbers Cyrillic", escapeAscii, "Жы", "&#1046;&#1099;"},
        {"ascii names symbols", escapeAscii, "α♦\u00A0", "&alpha;&diams;&nbsp;"},
        {"ascii: a surrogate pair is two references", escapeAscii, "😀", "&#55357;&#56832;"},
        {"empty stays empty", escapeAscii, "", ""},
        {"named", unescape, "&lt;b&gt;", "<b>"},
        {"decimal", unescape, "&#65;", "A"},
        {"hexadecimal", unescape, "&#x41;&#X42;", "AB"},
        {"decimal Cyrillic", unescape, "&#1046;", "Ж"},
        {"largest unit", unescape, "&#65534;", "\xEF\xBF\xBE"},
        {"zero stays", unescape, "&#0;", "&#0;"},
        {"65535 stays", unescape, "&#65535;", "&#65535;"},
        {"hex FFFF stays", unescape, "&#xFFFF;", "&#xFFFF;"},
        {"unknown name stays", unescape, "&bogus;", "&bogus;"},
        {"capital AMP stays", unescape, "&AMP;", "&AMP;"},
        {"longer than ten stays", unescape, "&#00000065;", "&#00000065;"},
        {"ten is read", unescape, "&#0000065;", "A"},
        {"bad digits stay", unescape, "&#6a;&#x;", "&#6a;&#x;"},
        {"no semicolon stays", unescape, "&amp &lt", "&amp &lt"},
        {"inner & takes the ;", unescape, "&a&amp;", "&a&"},
        {"decoded & is not read again", unescape, "&amp;lt;", "&lt;"},
        {"no & is the text", unescape, "plain", "plain"},
        {"closing p leaves a blank", plain, "<p>Hello</p>World", "Hello World"},
        {"closing b leaves none", plain, "Hello</b>World", "HelloWorld"},
        {"closing without name leaves a blank", plain, "a</>b", "a b"},
        {"comments go", plain, "a<!-- <p> -->b", "ab"},
        {"whitespace runs are one blank", plain, "  a \t\n b  ", "a b"},
        {"entities decoded", plain, "<i>&quot;Ж&quot;</i>", "\"Ж\""},
        {"digits are text", plain, "1 2", "1 2"},
        {"CR LF is one br", brs, "a\r\nb", "a<br />b"},
        {"two LF are two", brs, "a\n\nb", "a<br /><br />b"},
        {"unicode breaks", brs, "a\u2028b\rc", "a<br />b<br />c"},
        {"digits are not breaks", brs, "12", "12"},
        {"squeezed", squeeze, "\n a \u2029\t b \n", "a b"},
        {"inline tags go", strip, "<strong>a</strong><br>b", "a b"},
        {"no tags", strip, "a  b", "a  b"},
        {"link", link, "see http://example.org/a?b=1 now",
         R"(see <a href="http://example.org/a?b=1" class="linkified">http://example.org/a?b=1</a> now)"},
        {"attribute untouched", link, R"(<a href="http://example.org">x</a>)",
         R"(<a href="http://example.org">x</a>)"},
        {"escaped unicode", escapedUnicode, "aЖ\x7F", "a\\u0416\\u007f"},
        {"convert entities", convert, "&amp;lt;&#x92;&#x39;&quot;", "<''\""},
    };
    for (const HTMLTextCase& c : cases)
        EXPECT_EQ(c.convert(c.input), c.expected) << c.what << ": " << c.input;
}

TEST(HTMLText, TablesAreSortedByUnitAndComplete)
{
    auto ascii = NSStringHTMLEntityAdditions::asciiHTMLEscapeMap();
    auto html = NSStringHTMLEntityAdditions::htmlEscapeMap();
    ASSERT_EQ(ascii.size(), 253u);
    ASSERT_EQ(html.size(), 33u);
    EXPECT_STREQ(ascii.front().escapeSequence, "&quot;");
    EXPECT_STREQ(ascii.back().escapeSequence, "&diams;");
    // Every name reads back as its unit.
    for (const HTMLEscapeMap& e : ascii) {
        EXPECT_EQ(NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML(e.escapeSequence),
                  NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML(
                      "&#" + std::to_string(unsigned(e.uchar)) + ";"))
            << e.escapeSequence;
    }
    EXPECT_FALSE(NSStringHTML::convertEntities(std::nullopt));
}

} // namespace
