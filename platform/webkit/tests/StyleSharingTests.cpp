// Styles shared between the elements of one pass: an element takes a style kept for an earlier
// one only where its own would be the same, whatever makes elements differ (their attributes,
// style attributes, positions among their siblings, ancestors, parents' values).
#include "platform/webkit/detail/StyleResolver.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/HtmlParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace WebKit;
using namespace WebKit::detail;

namespace {

using Visit = std::function<void(const Element&, const ComputedStyle&)>;

// Resolves the element and everything inside it as a layout does: each under its parent's
// style (which may be a shared one), with one Sharing and one Ancestors for the pass.
void resolveTree(const StyleResolver& resolver, const Element& element, const ComputedStyle& parent,
                 StyleResolver::Sharing& sharing, StyleResolver::Ancestors& ancestors, const Visit& visit)
{
    ComputedStyle own;
    const ComputedStyle& style = resolver.resolve(element, parent, own, &ancestors, sharing);
    visit(element, style);
    for (const auto& child : element.children())
        if (child->isElement())
            resolveTree(resolver, static_cast<const Element&>(*child), style, sharing, ancestors, visit);
}

std::string describe(const Element& element)
{
    std::string text = "<" + element.tagName();
    for (const auto& [name, value] : element.attributes())
        text += " " + name + "=\"" + value + "\"";
    return text + ">";
}

// Every property of the style as getComputedStyle writes it, and its pseudo-elements.
void expectSameStyle(const ComputedStyle& shared, const ComputedStyle& alone, const Element& element)
{
    for (size_t i = 0; i < kCssPropertyCount; ++i)
        EXPECT_EQ(shared.serialize(CssProperty(i)), alone.serialize(CssProperty(i)))
            << describe(element) << " " << cssPropertyName(CssProperty(i));
    EXPECT_EQ(shared.hasBefore(), alone.hasBefore()) << describe(element);
    EXPECT_EQ(shared.hasAfter(), alone.hasAfter()) << describe(element);
}

} // namespace

TEST(StyleSharing, ASharedStyleIsTheStyleTheElementWouldHaveAlone)
{
    // Each page has elements alike but for one thing that changes their style, beside elements
    // alike in everything, which share.
    std::string manyRules; // more rules for one element than a style is shared by
    for (int i = 1; i <= 80; ++i)
        manyRules += "p { margin-left: " + std::to_string(i) + "px } ";
    struct Case {
        const char* what;
        const char* css;
        const char* body;
    } cases[] = {
        {"attributes that selectors test", "li[data-kind=new] { color: red } a[href] { margin-left: 3px }",
         "<ul><li>a</li><li data-kind=new>b</li><li data-kind=old>c</li><li>d</li></ul>"
         "<p><a>x</a><a href=/y>y</a><a>z</a></p>"},
        {"a style attribute", "li { color: blue }",
         "<ul><li>a</li><li style='color: red'>b</li><li>c</li><li style='margin: 4px'>d</li></ul>"},
        {"presentational attributes", "td { padding: 1px }",
         "<table><tr><td>a</td><td bgcolor=red>b</td><td width=30>c</td><td>d</td></tr></table>"
         "<p><img><img width=20 height=10><img></p>"},
        {"positions among siblings",
         "li:first-child { color: red } li:last-child { color: blue } li:nth-child(2n+1) { margin-top: 2px } "
         "li:not(:first-child) span { font-weight: bold } li + li { color: green }",
         "<ul><li><span>a</span></li><li><span>b</span></li><li><span>c</span></li><li><span>d</span></li>"
         "</ul>"},
        {"ancestors and ids", ".warm span { color: red } #chosen span { color: blue } #x { color: green }",
         "<div class=warm><span>a</span></div><div class=cool><span>b</span></div>"
         "<div id=chosen><span>c</span></div><div><span id=x>d</span><span id=y>e</span></div>"},
        {"parents of other inherited values",
         ".big { font-size: 24px } .red { color: red } "
         "span { margin-left: 1em; border: 1px solid currentcolor }",
         "<div class=big><span>a</span></div><div class=red><span>b</span></div><div><span>c</span></div>"
         "<div class=big><span>d</span></div>"},
        {"a value children do not inherit, inherited by rule",
         ".thin { border: 1px solid black } .thick { border: 5px solid black } "
         "span { border-style: solid; border-width: inherit; background-color: inherit } "
         ".tinted { background-color: yellow }",
         "<div class=thin><span>a</span></div><div class=thick><span>b</span></div>"
         "<div class='thin tinted'><span>c</span></div><div class=thin><span>d</span></div>"},
        {"values most elements leave as they are",
         ".f { float: left; transform: rotate(10deg) } .s { text-shadow: 1px 1px red; border-spacing: 3px }",
         "<div class=s><p class=f>a</p><p>b</p><table><tr><td>t</td></tr></table></div>"
         "<div><p class=f>c</p><p>d</p><table><tr><td>u</td></tr></table></div>"
         "<div class=s><p class=f>e</p><p>f</p></div>"},
        {"more rules than are noted", manyRules.c_str(), "<div><p>a</p><p>b</p></div><div><p>c</p></div>"},
        {"pseudo-elements", ".with::before { content: 'x' } li { color: gray }",
         "<ul><li>a</li><li class=with>b</li><li>c</li></ul>"},
        {"classes", ".a { color: red } .b { color: blue } .a.b { margin: 2px }",
         "<p><span class=a>1</span><span class='a b'>2</span><span class='b a'>3</span><span class=b>4</span>"
         "<span class='a a'>5</span><span class=a>6</span></p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        HtmlParser::parseDocument(std::string("<html><head><style>") + c.css + "</style></head><body>" +
                                      c.body + "</body></html>",
                                  document);
        StyleResolver resolver({320, 480});
        resolver.addSheet(std::make_shared<CssSheet>(parseCssSheet(c.css)));
        StyleResolver::Sharing sharing;
        StyleResolver::Ancestors ancestors;
        const ComputedStyle initial;
        resolveTree(resolver, *document.documentElement(), initial, sharing, ancestors,
                    [&](const Element& element, const ComputedStyle& style) {
                        expectSameStyle(style, resolver.resolve(element), element);
                    });
        EXPECT_GT(sharing.reused(), 0u) << "nothing was shared";
    }
}

TEST(StyleSharing, AStyleChangedAfterTheCascadePassesItsOwnValuesOn)
{
    // Two cards alike: the second's colour is changed after the cascade (as an animation or
    // the table layout changes a style), and its text's style follows it, not the first's.
    Document document;
    HtmlParser::parseDocument("<div class=card><p>a</p></div><div class=card><p>b</p></div>", document);
    StyleResolver resolver({320, 480});
    resolver.addSheet(std::make_shared<CssSheet>(parseCssSheet(".card { margin: 4px } p { padding: 1px }")));
    StyleResolver::Sharing sharing;
    StyleResolver::Ancestors ancestors;
    const ComputedStyle initial;
    ComputedStyle html, body;
    resolver.resolve(*document.documentElement(), initial, html, &ancestors, &sharing);
    const Element& bodyElement = *document.body();
    resolver.resolve(bodyElement, html, body, &ancestors, &sharing);
    std::vector<const Element*> cards, texts;
    for (const auto& child : bodyElement.children()) {
        cards.push_back(static_cast<const Element*>(child.get()));
        texts.push_back(static_cast<const Element*>(child->children().front().get()));
    }
    ComputedStyle first, second, firstText, secondText;
    resolver.resolve(*cards[0], body, first, &ancestors, &sharing);
    resolver.resolve(*texts[0], first, firstText, &ancestors, &sharing);
    resolver.resolve(*cards[1], body, second, &ancestors, &sharing);
    CssValue red;
    red.kind = CssValue::Kind::Color;
    red.color = {1, 0, 0, 1};
    second.set(CssProperty::Color, red);
    resolver.resolve(*texts[1], second, secondText, &ancestors, &sharing);
    EXPECT_EQ(firstText.serialize(CssProperty::Color), "rgb(0, 0, 0)");
    EXPECT_EQ(secondText.serialize(CssProperty::Color), "rgb(255, 0, 0)");
    EXPECT_EQ(sharing.reused(), 1u); // the second card: its text was computed anew
}
