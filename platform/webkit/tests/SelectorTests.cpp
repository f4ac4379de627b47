#include "platform/webkit/Document.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/Selector.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace {

constexpr const char* kPage = R"(
<div id=top class="ad banner">
  <p id=p1 class=ad><a id=a1 href=x data-kind="close me">x</a></p>
  <section id=s><div id=inner class=ad><span id=sp1></span><p id=p2><span id=sp2 lang=ru></span></p></div></section>
</div>
<div id=bt><section id=s1><section id=s2><i id=deep></i></section></section></div>
<iframe id=f src="gmsg://x"></iframe><DIV id=caps class=Ad></DIV>)";

std::string ids(const std::vector<Element*>& elements)
{
    std::string out;
    for (const Element* element : elements)
        out += (out.empty() ? "" : " ") + element->id();
    return out;
}

} // namespace

TEST(Selector, MatchesTheSimpleKindsPagesUse)
{
    Document document;
    HtmlParser::parseDocument(kPage, document);
    struct Case {
        const char* selector;
        const char* matches;
    } cases[] = {
        {"p", "p1 p2"},
        {"DIV", "top inner bt caps"},
        {"#inner", "inner"},
        {".ad", "top p1 inner"},
        {".ad.banner", "top"},
        {"div.ad#inner", "inner"},
        {"[href]", "a1"},
        {"[data-kind='close me']", "a1"},
        {"[ data-kind = \"close\\20me\" ]", "a1"},
        {"[data-kind=close]", ""},
        {"[LANG=ru]", "sp2"},
        {"div span", "sp1 sp2"},
        {"div > span", "sp1"},
        {"#top > p > a", "a1"},
        {"#top>div", ""},
        {"section div > p span", "sp2"},
        // The nearest section's parent is no div; the one above it has one.
        {"div > section i", "deep"},
        {"div > i", ""},
        {"#s *", "inner sp1 p2 sp2"},
        {"iframe, div p > span", "sp2 f"},
        {"#nothing", ""},
        // Negation: none of its compounds may match.
        {"div:not(.ad)", "bt caps"},
        {".ad:not(div)", "p1"},
        {"span:not([lang])", "sp1"},
        {"div:not(.ad, #bt)", "caps"},
        {"#s :not(p):not(span)", "inner"},
        {"p :not( a )", "sp2"},
        {":not(*)", ""},
        {"section:not(:first-child)", "s"},
    };
    for (const auto& c : cases) {
        Selector selector = Selector::parse(c.selector);
        auto all = selector.all(document);
        EXPECT_EQ(ids(all), c.matches) << c.selector;
        EXPECT_EQ(selector.first(document), all.empty() ? nullptr : all.front()) << c.selector;
    }
    // Inside an element, not the element itself; ancestors outside it still count.
    EXPECT_EQ(ids(Selector::parse("div").all(*document.elementById("top"))), "inner");
    EXPECT_EQ(ids(Selector::parse("#top span").all(*document.elementById("p2"))), "sp2");
    EXPECT_TRUE(Selector::parse("p.ad, i").matches(*document.elementById("deep")));
}

TEST(Selector, RefusesWhatItCannotReadAsASyntaxError)
{
    for (const char* text :
         {"",          "  ",        "div >",       "> p",         "a:hover", "a + b",  "a ~ b",
          "[a~=b]",    "[a=1]",     "#",           ".",           "div,",    ",div",   "[a",
          "[a='b]",    "p!",        "*div",        "div >> p",    "#-1",     ":not()", ":not(.a",
          ":not(.a,)", ":not(a b)", ":not(a > b)", ":not(:hover)"}) {
        try {
            Selector::parse(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const DomError& error) {
            EXPECT_EQ(error.name(), "SyntaxError") << text;
        }
    } // Negations nest a few levels at most: a hostile sheet's thousands would recurse without bound.
    std::string deep;
    for (int i = 0; i < 100'000; ++i)
        deep += ":not(";
    EXPECT_THROW(Selector::parse(deep + "a" + std::string(100'000, ')')), DomError);
    EXPECT_TRUE(Selector::parse(":not(:not(:not(a)))").list().size() == 1);
}

TEST(Selector, StructuralPseudoClassesCountElementSiblingsOnly)
{
    Document document;
    HtmlParser::parseDocument(
        "<ul id=l>text<li id=i1></li><!--c--><li id=i2></li> <li id=i3></li><li id=i4></li>"
        "<li id=i5></li></ul>",
        document);
    struct Case {
        const char* selector;
        const char* matches;
    } cases[] = {
        {"li:first-child", "i1"},
        {"li:last-child", "i5"},
        {"li:nth-child(odd)", "i1 i3 i5"},
        {"li:nth-child(EVEN)", "i2 i4"},
        {"li:nth-child(3)", "i3"},
        {"li:nth-child(2n+1)", "i1 i3 i5"},
        {"li:nth-child( 3n - 1 )", "i2 i5"},
        {"li:nth-child(-n+2)", "i1 i2"},
        {"li:nth-child(n+4)", "i4 i5"},
        {"li:nth-child(0n+0)", ""},
        {"#l > :nth-child(2):last-child, li:first-child:last-child", ""},
        {"#l :nth-child(4)", "i4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(Selector::parse(c.selector).all(document)), c.matches) << c.selector;
    EXPECT_EQ(ids(Selector::parse("ul:first-child").all(document)), "l"); // the body's first element
    for (const char* text :
         {"li:hover", "li:nth-child()", "li:nth-child(n+)", "li:nth-child(2n 1)", ":first"}) {
        EXPECT_THROW(Selector::parse(text), DomError) << text;
    }
}

TEST(Selector, SpecificityCountsIdsThenClassesAndPseudoClassesThenTypes)
{
    auto of = [](const char* text) { return Selector::specificity(Selector::parse(text).list().front()); };
    EXPECT_LT(of("div div div div"), of(".a"));
    EXPECT_LT(of(".a.b.c div"), of("#x"));
    EXPECT_EQ(of("li:first-child"), of("li.a"));
    EXPECT_EQ(of("li[href]"), of("li.a"));
    EXPECT_EQ(of("*"), 0u);
    EXPECT_EQ(of("#a .b c"), of("#z c.y"));
    // A negation is as specific as its most specific compound.
    EXPECT_EQ(of(".x:not(.y)"), of(".x.y"));
    EXPECT_EQ(of("a:not(#x, .y)"), of("a#x"));
    EXPECT_EQ(of(":not(p)"), of("p"));
}
