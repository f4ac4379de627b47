#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/HtmlSerializer.h"
#include "platform/webkit/tests/DeepTrees.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace {

std::string bodyMarkup(std::string_view html)
{
    Document document;
    HtmlParser::parseDocument(html, document);
    return HtmlSerializer::innerHTML(*document.body());
}

} // namespace

TEST(HtmlSerializer, ParsedMarkupSerialisesAsBrowsersWriteItAndParsesBackTheSame)
{
    struct Case {
        const char* html;
        const char* body;
    } cases[] = {
        {"<p>a &amp; b &lt; c &gt; d&nbsp;e &copy; &#x41;</p>", "<p>a &amp; b &lt; c &gt; d&nbsp;e © A</p>"},
        {"<br><IMG SRC=x.png alt=''><input disabled><hr/>text",
         "<br><img src=\"x.png\" alt=\"\"><input disabled=\"\"><hr>text"},
        {"<a title='say \"hi\" & go' href=\"?a=1&b=2\" data-x=\"it's <b>\">l</a>",
         "<a title=\"say &quot;hi&quot; &amp; go\" href=\"?a=1&amp;b=2\" data-x=\"it's <b>\">l</a>"},
        {"x<script>if (a < b && c > d) x = \"<p>&amp;\";</script><style>p > b { content: \"&\" }</style>",
         "x<script>if (a < b && c > d) x = \"<p>&amp;\";</script><style>p > b { content: \"&\" }</style>"},
        {"<p class=серия>Сезон 1 — «Пилот»</p><!-- заметка -->",
         "<p class=\"серия\">Сезон 1 — «Пилот»</p><!-- заметка -->"},
        {"<textarea>&lt;b&gt; &amp;</textarea><title>a<b</title>",
         "<textarea>&lt;b&gt; &amp;</textarea><title>a&lt;b</title>"},
        {"<ul><li>one<li>two</ul><table><tr><td>1</table>",
         "<ul><li>one</li><li>two</li></ul><table><tbody><tr><td>1</td></tr></tbody></table>"},
    };
    for (const auto& c : cases) {
        std::string once = bodyMarkup(c.html);
        EXPECT_EQ(once, c.body) << c.html;
        EXPECT_EQ(bodyMarkup(once), once) << c.html;
    }
}

TEST(HtmlSerializer, OuterMarkupIncludesTheNodeAndVoidElementsDropScriptAddedChildren)
{
    Document document;
    HtmlParser::parseDocument("<title>T</title><div id=d>x<br></div>", document);
    EXPECT_EQ(HtmlSerializer::outerHTML(*document.documentElement()),
              "<html><head><title>T</title></head><body><div id=\"d\">x<br></div></body></html>");
    Element* div = document.elementById("d");
    EXPECT_EQ(HtmlSerializer::outerHTML(*div), "<div id=\"d\">x<br></div>");
    EXPECT_EQ(HtmlSerializer::outerHTML(*div->firstChild()), "x");

    auto image = document.createElement("img");
    image->appendChild(document.createTextNode("never written"));
    EXPECT_EQ(HtmlSerializer::outerHTML(*image), "<img>");
    auto fragment = HtmlParser::parseFragment("a<i>b</i>", *div);
    EXPECT_EQ(HtmlSerializer::innerHTML(*fragment), "a<i>b</i>");
}

TEST(HtmlSerializer, HostileDocumentsSerialise)
{
    std::string html;
    for (int i = 0; i < 100'000; ++i)
        html += "<div>";
    html.append("\xff<b\0>", 5).append(5 << 20, '"');
    std::string markup = bodyMarkup(html);
    EXPECT_EQ(markup.find("<div><div>"), 0u);
    EXPECT_NE(markup.find("\uFFFD"), std::string::npos);

    // Deeper than any parse gives: only script builds these.
    Document document;
    auto chain = Testing::nestedChain(document, document.createTextNode("<"), 200'000, {"b"});
    std::string deep = HtmlSerializer::outerHTML(*chain);
    EXPECT_EQ(deep.size(), 200'000 * 7 + 4u);
    EXPECT_EQ(deep.substr(200'000 * 3, 8), "&lt;</b>");
}
