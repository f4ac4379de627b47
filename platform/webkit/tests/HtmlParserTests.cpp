#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"

#include <gtest/gtest.h>

using namespace WebKit;
using namespace std::literals;

namespace {

// A compact picture of a tree: tags with their attributes, text in quotes, comments in !().
std::string outline(const Node& node)
{
    std::string out;
    for (const auto& child : node.children()) {
        if (!out.empty())
            out += ' ';
        if (child->type() == Node::Type::Text) {
            out += '"' + static_cast<const Text&>(*child).data() + '"';
        } else if (child->type() == Node::Type::Comment) {
            out += "!(" + static_cast<const Text&>(*child).data() + ")";
        } else {
            const auto& element = static_cast<const Element&>(*child);
            out += element.tagName();
            for (const auto& [name, value] : element.attributes())
                out += "[" + name + "=" + value + "]";
            if (!element.children().empty())
                out += "(" + outline(element) + ")";
        }
    }
    return out;
}

size_t depth(const Node& root)
{
    size_t deepest = 0;
    root.forEachInclusive([&](Node& node) {
        size_t levels = 0;
        for (const Node* up = &node; up != &root; up = up->parent())
            ++levels;
        deepest = std::max(deepest, levels);
        return true;
    });
    return deepest;
}

} // namespace

TEST(HtmlParser, DocumentsGetTheirHtmlHeadAndBodyWithAttributesTextAndComments)
{
    struct Case {
        const char* html;
        const char* tree;
    } cases[] = {
        {"", "html(head body)"},
        {"<!DOCTYPE html><title>Серия &amp; сезон</title><p class=a id='x' "
         "data-v=\"1>2\">текст&nbsp;&lt;b&gt;",
         "html(head(title(\"Серия & сезон\")) body(p[class=a][id=x][data-v=1>2](\"текст\u00a0<b>\")))"},
        {"<!--top--><html LANG=ru><body><!-- c --><DIV><img src=a.png>x</div>",
         "!(top) html[lang=ru](head body(!( c ) div(img[src=a.png] \"x\")))"},
        {"<table><tr><td>1<td>2</table>", "html(head body(table(tbody(tr(td(\"1\") td(\"2\"))))))"},
        {"<script>if (a < b && c) document.write('<p>')</script>",
         "html(head(script(\"if (a < b && c) document.write('<p>')\")) body)"},
        {"<template><b>t</b></template><my-widget a=1></my-widget>",
         "html(head(template(b(\"t\"))) body(my-widget[a=1]))"},
        {"<svg viewBox='0 0 1 1'><circle r=1 /></svg>", "html(head body(svg[viewbox=0 0 1 1](circle[r=1])))"},
    };
    for (const auto& c : cases) {
        Document document;
        HtmlParser::parseDocument(c.html, document);
        EXPECT_EQ(outline(document), c.tree) << c.html;
        EXPECT_NE(document.body(), nullptr);
    }
}

TEST(HtmlParser, ParsingReplacesTheDocumentAndTellsTheObserverOncePerTopLevelNode)
{
    struct Recorder : DocumentObserver {
        std::vector<std::string> inserted;
        void nodeInserted(Node& node) override { inserted.push_back(node.nodeName()); }
    } recorder;
    Document document;
    HtmlParser::parseDocument("<p>old</p>", document);
    document.setObserver(&recorder);
    HtmlParser::parseDocument("<!--x--><p>new</p>", document);
    EXPECT_EQ(outline(document), "!(x) html(head body(p(\"new\")))");
    EXPECT_EQ(recorder.inserted, (std::vector<std::string>{"#comment", "HTML"}));
}

TEST(HtmlParser, FragmentsParseInTheContextOfAnElement)
{
    Document document;
    HtmlParser::parseDocument("<table><tr id=row></tr></table><script id=s></script><p id=p></p>", document);
    struct Case {
        const char* context;
        const char* html;
        const char* tree;
    } cases[] = {
        {"p", "a<b>b</b><!--c--><i>", "\"a\" b(\"b\") !(c) i"},
        {"row", "<td>1</td><td>2", "td(\"1\") td(\"2\")"},
        {"s", "<b>not markup</b>", "\"<b>not markup</b>\""},
        {"p", "<title>t</title><html><body class=x>y", "title(\"t\") \"y\""},
    };
    for (const auto& c : cases) {
        auto fragment = HtmlParser::parseFragment(c.html, *document.elementById(c.context));
        EXPECT_EQ(outline(*fragment), c.tree) << c.context << ": " << c.html;
        EXPECT_EQ(fragment->document(), &document);
    }
    Element custom(&document, "x-card");
    EXPECT_EQ(outline(*HtmlParser::parseFragment("<li>a", custom)), "li(\"a\")");
}

TEST(HtmlParser, DeepNestingIsFlattenedBelowTheBoundAndKeepsItsContent)
{
    const int levels = 100'000;
    std::string html;
    for (int i = 0; i < levels; ++i)
        html += "<div>";
    html += "innermost";
    for (int i = 0; i < levels; ++i)
        html += "</div>";
    html += "<p>after</p>";
    Document document;
    HtmlParser::parseDocument(html, document);
    EXPECT_LE(depth(document), 260u);
    EXPECT_GE(depth(document), 250u);
    EXPECT_EQ(document.body()->textContent(), "innermostafter");
    EXPECT_EQ(document.body()->lastChild()->nodeName(), "P");
}

TEST(HtmlParser, MarkupThatNestsWithoutCountingTagsIsBoundedToo)
{
    // Formatting end tags leave the blocks opened inside them open; tables add levels the
    // markup never wrote.
    for (std::string pattern :
         {"<b><div></b>", "<table><tr><td>", "<font><div></font>x", "<ul><li>", "<a><p>"}) {
        std::string html;
        for (int i = 0; i < 20'000; ++i)
            html += pattern;
        Document document;
        HtmlParser::parseDocument(html, document);
        EXPECT_LE(depth(document), 1100u) << pattern;
    }
}

TEST(HtmlParser, HugeAttributesBrokenUtf8AndNulBytesParse)
{
    std::string huge(5 << 20, 'a');
    std::string html = "<div id=big title=\"" + huge + "\">x</div>";
    html += std::string("<p id=bad>\xff\xfe caf\xc3 \xe2\x82 end</p>");
    html += "<p id=nul>a\0b<b\0>c</p>"sv;
    html += "<X-\xff\0Tag id=odd>t</X-\xff\0Tag>"sv;
    Document document;
    HtmlParser::parseDocument(html, document);
    EXPECT_EQ(document.elementById("big")->attribute("title")->size(), huge.size());
    std::string bad = document.elementById("bad")->textContent();
    EXPECT_TRUE(Foundation::isValidUTF8(bad));
    EXPECT_NE(bad.find("\uFFFD"), std::string::npos);
    EXPECT_NE(bad.find("end"), std::string::npos);
    std::string nul = document.elementById("nul")->textContent();
    EXPECT_EQ(nul.find('\0'), std::string::npos);
    EXPECT_EQ(nul.front(), 'a');
    EXPECT_EQ(nul.back(), 'c');
    // A tag the parser has no name for keeps the one written, cleaned as text is.
    EXPECT_EQ(document.elementById("odd")->tagName(), "x-\uFFFD\uFFFDtag");
}

// The parser's own memory is bounded: a parse that needs more (markup of a few kilobytes can
// make the tree builder copy elements without end), or whose caller asks it to stop, is cut
// off and gives nothing (a document keeps an empty html, head and body), and the parser is
// as good as new for the next markup.
TEST(HtmlParser, AParseThatNeedsMoreThanItsWorkingMemoryOrIsStoppedGivesNothing)
{
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "<p class=c>x";
    HtmlParser::Limits small;
    small.memoryBytes = 1u << 20;
    Document document;
    EXPECT_FALSE(HtmlParser::parseDocument(many, document, small));
    ASSERT_TRUE(document.body());
    EXPECT_TRUE(document.body()->children().empty());
    auto div = document.createElement("div");
    EXPECT_EQ(HtmlParser::parseFragment(many, *div, small), nullptr);

    int asked = 0;
    HtmlParser::Limits stopped;
    stopped.stop = [&] { return ++asked == 3; };
    EXPECT_EQ(HtmlParser::parseFragment(many, *div, stopped), nullptr);
    EXPECT_EQ(asked, 3);

    EXPECT_TRUE(HtmlParser::parseDocument(many, document));
    EXPECT_EQ(document.elementsByTagName("p").size(), 20000u);
}

namespace {

// The nodes of `places` under `parent`, made as a page's loading makes them.
void buildParsed(const ParsedPage& parsed, const std::vector<ParsedPage::Place>& places, Node& parent,
                 Document& document)
{
    for (ParsedPage::Place place : places) {
        std::vector<ParsedPage::Place> inside;
        auto node = parsed.build(place, document, inside);
        Node& into = node ? *parent.appendChild(node) : parent;
        buildParsed(parsed, inside, into, document);
    }
}

} // namespace

// A page's loading leaves the text of its style sheets and scripts out of what the tokenizer
// reads and puts it back: the tree is the one the whole markup gives, for text the tokenizer
// would change, for elements that hold no text of their own where they stand (a <style> in a
// <select> or an <svg>, in a comment or another element's text) and for a script whose end
// could move.
TEST(HtmlParser, APageBuiltAsItLoadsIsTheTreeOfItsWholeMarkup)
{
    const std::string cases[] = {
        "<style>p { color: red }</style><script>var a = '<p>';</script><p>x</p>",
        "<STYLE media=x data-a='>'>b {}</StYlE ><script type=a>1</SCRIPT\t><script></script>",
        "<select><style>s</style><option>o</select><svg><style>t</style><script>u</script></svg>",
        "<!-- <style>c</style> --><textarea><style>d</style></textarea><title><script>e</script></title>",
        "<script>var s = '<!--'; document.write('<script>x</script>');</script><p>after</p>",
        "<style>a\r\nb\rc</style><style>n\0l</style><style>\xff\xfe</style><script>w\r</script>"s,
        "<style>\x1b\x7f\v</style><style>\xc2\x85</style><style>\xef\xbf\xbf\xef\xb7\x90\xf0\x9f\xbf\xbe</"
        "style>"
        "<style>\xc2\xa0\xe2\x80\xa8\xf0\x9f\x98\x80\t\f</style>",
        "<noscript><style>z</style></noscript><table><style>in</style><tr><td>c</table>",
        "<style>a</style><style>unclosed",
        "<script>x</script",
        "<plaintext><style>p</style>",
    };
    for (const std::string& html : cases) {
        Document whole;
        HtmlParser::parseDocument(html, whole);
        Document loaded;
        ParsedPage parsed(html);
        buildParsed(parsed, parsed.topLevel(), loaded, loaded);
        EXPECT_EQ(outline(loaded), outline(whole)) << html;
    }
}
