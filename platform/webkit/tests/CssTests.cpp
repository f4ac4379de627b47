#include "platform/webkit/Document.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/detail/CssSheet.h"
#include "platform/webkit/detail/StyleResolver.h"

#include <gtest/gtest.h>

using namespace WebKit;
using namespace WebKit::detail;

namespace {

// The tokens as a compact line: "ident(a) ws delim(!)" …
std::string describe(std::string_view css)
{
    static const char* names[] = {"ident", "function", "at",    "hash",   "string",  "bad-string",
                                  "url",   "bad-url",  "delim", "number", "percent", "dimension",
                                  "ws",    "CDO",      "CDC",   ":",      ";",       ",",
                                  "[",     "]",        "(",     ")",      "{",       "}"};
    std::string out;
    for (const auto& token : tokenizeCss(preprocessCss(css))) {
        if (!out.empty())
            out += ' ';
        out += names[size_t(token.type)];
        using T = CssToken::Type;
        if (token.is(T::Number) || token.is(T::Percentage) || token.is(T::Dimension))
            out += "(" + formatCssNumber(token.number) + (token.integer ? "i" : "") + token.unit + ")";
        else if (!token.value.empty())
            out += "(" + token.value + ")";
        if (token.is(T::Hash) && token.idHash)
            out += "id";
    }
    return out;
}

std::string computed(std::string_view html, std::string_view css, const char* id, const char* property,
                     CoreGraphics::Size viewport = {320, 480})
{
    Document document;
    HtmlParser::parseDocument(html, document);
    StyleResolver resolver(viewport);
    resolver.addSheet(std::make_shared<CssSheet>(parseCssSheet(css)));
    const Element* element = document.elementById(id);
    if (!element)
        return "no element";
    return resolver.resolve(*element).serialize(*cssPropertyNamed(property));
}

} // namespace

TEST(CssTokenizer, ReadsTheTrickyInputsAsCssSyntaxDoes)
{
    struct Case {
        const char* css;
        const char* tokens;
    } cases[] = {
        {"a{b:c}", "ident(a) { ident(b) : ident(c) }"},
        {"/* x */a/**/b /* open", "ident(a) ident(b) ws"},
        {"12 +.5 -3e2 1e 4.0", "number(12i) ws number(0.5) ws number(-300) ws dimension(1ie) ws number(4)"},
        {"10px 50% 2EM 1\\70x", "dimension(10ipx) ws percent(50i) ws dimension(2iEM) ws dimension(1ipx)"},
        {"#fff #1a #-x # x", "hash(fff)id ws hash(1a) ws hash(-x)id ws delim(#) ws ident(x)"},
        {"'a\\\nb' \"c\\\"d\" 'e\nf'", "string(ab) ws string(c\"d) ws bad-string ws ident(f) string"},
        {"url( x.png ) url(a b) url(\"q\") URL(p)",
         "url(x.png) ws bad-url ws function(url) string(q) ) ws url(p)"},
        {"url(a(b) c", "bad-url ws ident(c)"},
        {"<!-- --> -->x <!", "CDO ws CDC ws CDC ident(x) ws delim(<) delim(!)"},
        {"@media @-x @1", "at(media) ws at(-x) ws delim(@) number(1i)"},
        {"-a --b -1 - \\41 \\", "ident(-a) ws ident(--b) ws number(-1i) ws delim(-) ws ident(A) delim(\\)"},
        {"rgb(1,2)[x];", "function(rgb) number(1i) , number(2i) ) [ ident(x) ] ;"},
        {"a\r\nb\fc", "ident(a) ws ident(b) ws ident(c)"},
        {"\\0 \\110000 é", "ident(\xEF\xBF\xBD\xEF\xBF\xBDé)"},
        {"'unclosed", "string(unclosed)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.css), c.tokens) << c.css;
}

TEST(CssSheet, RecoversFromErrorsAsCssDoes)
{
    struct Case {
        const char* css;
        const char* expected; // #x's color
    } cases[] = {
        {"#x { color: red }", "rgb(255, 0, 0)"},
        {"#x { color: red; color: nonsense }", "rgb(255, 0, 0)"}, // a bad value drops itself
        {"#x { colr: blue; color: red }", "rgb(255, 0, 0)"},      // an unknown property too
        {"#x { color red; color: green }", "rgb(0, 128, 0)"},     // no colon
        {"#x { color: {red}; color: green }", "rgb(0, 128, 0)"},
        {"#x:hover { color: red } #x { color: green }", "rgb(0, 128, 0)"}, // a bad selector drops its rule
        {"#x, a:hover { color: red }", "rgb(0, 0, 0)"},                    // ... the whole list
        {"@font-face { color: red } #x { color: green }", "rgb(0, 128, 0)"},
        {"@unknown x; #x { color: green }", "rgb(0, 128, 0)"},
        {"@unknown { #x { color: red } } #x { color: green }", "rgb(0, 128, 0)"},
        {"#x { color: green; @page { color: red } color: blue }", "rgb(0, 0, 255)"},
        {"<!-- #x { color: green } -->", "rgb(0, 128, 0)"},
        {"#x { color: green } }", "rgb(0, 128, 0)"},
        {"} #x { color: red }", "rgb(0, 0, 0)"}, // the stray brace belongs to the first rule's prelude
        {"#x { color: green", "rgb(0, 128, 0)"}, // the end of the sheet closes the block
        {"#x { color: rgb(0, 0, 255", "rgb(0, 0, 255)"},
        {"#x { color: green !important; color: red }", "rgb(0, 128, 0)"},
        {"#x { color: green ! IMPORTANT } #x { color: red }", "rgb(0, 128, 0)"},
        {"#x { color: green !importan } #x { color: red }", "rgb(255, 0, 0)"},
        {"#x { color: green } @import 'late.css'; #x { color: blue }", "rgb(0, 0, 255)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed("<p id=x>t</p>", c.css, "x", "color"), c.expected) << c.css;
}

TEST(CssSheet, ImportsComeOnlyBeforeOtherRules)
{
    CssSheet sheet =
        parseCssSheet("@charset 'utf-8'; @import url(a.css); @import \"b.css\" (orientation: landscape);"
                      "@import url('c.css'); p {} @import 'late.css';");
    ASSERT_EQ(sheet.imports.size(), 3u);
    EXPECT_EQ(sheet.imports[0].url, "a.css");
    EXPECT_EQ(sheet.imports[1].url, "b.css");
    EXPECT_FALSE(mediaMatches(sheet, sheet.imports[1].media, 320, 480));
    EXPECT_TRUE(mediaMatches(sheet, sheet.imports[1].media, 480, 320));
    EXPECT_EQ(sheet.imports[2].url, "c.css");
}

TEST(Cascade, OrdersByOriginImportanceSpecificityAndSourceOrder)
{
    const char* html = R"(<div id=outer class="o"><p id=x class="a b" style="margin-left: 3px">
        <b id=bold>t</b><span id=s>s</span></p></div>)";
    struct Case {
        const char* css;
        const char* id;
        const char* property;
        const char* expected;
    } cases[] = {
        // Specificity, then order.
        {"#x { color: red } p.a.b { color: blue }", "x", "color", "rgb(255, 0, 0)"},
        {".a { color: red } .b { color: blue }", "x", "color", "rgb(0, 0, 255)"},
        {".b { color: blue } .a { color: red }", "x", "color", "rgb(255, 0, 0)"},
        {"div p { color: blue } .a { color: red }", "x", "color", "rgb(255, 0, 0)"},
        {"p:first-child { color: blue } p.a { color: red }", "x", "color", "rgb(255, 0, 0)"},
        // !important outranks specificity and the style attribute; the attribute outranks rules.
        {"p { color: blue !important } #x { color: red }", "x", "color", "rgb(0, 0, 255)"},
        {"#x { margin-left: 9px }", "x", "margin-left", "3px"},
        {"p { margin-left: 9px !important }", "x", "margin-left", "9px"},
        // Author rules over the built-in sheet, and its !important-free values stay otherwise.
        {"", "bold", "font-weight", "700"},
        {"b { font-weight: normal }", "bold", "font-weight", "400"},
        {"", "outer", "display", "block"},
        {"", "s", "display", "inline"},
        // Inheritance: inherited properties flow down, others do not.
        {"#outer { color: teal; padding-top: 4px }", "s", "color", "rgb(0, 128, 128)"},
        {"#outer { color: teal; padding-top: 4px }", "s", "padding-top", "0px"},
        {"#outer { font-size: 20px } #x { font-size: 150% } ", "s", "font-size", "30px"},
        {"#outer { font-size: 20px } #s { padding-left: 2em }", "s", "padding-left", "40px"},
        {"#outer { font-size: 10px } #s { font-size: 2em; width: 2em }", "s", "width", "40px"},
        // Rems are of the root's font size, the root's own of the initial 16 px.
        {"html { font-size: 10px } #outer { font-size: 30px } #s { padding-left: 2rem }", "s", "padding-left",
         "20px"},
        {"html { font-size: 2rem } #s { width: 1rem; line-height: 2rem }", "s", "line-height", "64px"},
        {"#outer { line-height: 150%; font-size: 10px } #s { font-size: 40px }", "s", "line-height", "15px"},
        {"#outer { line-height: 1.5 }", "s", "line-height", "1.5"},
        {"#x { border-top-style: solid } #s { border-top-style: inherit }", "s", "border-top-style", "solid"},
        {"#outer { color: red } #s { color: green; color: initial }", "s", "color", "rgb(0, 0, 0)"},
        {"#outer { visibility: hidden }", "s", "visibility", "hidden"},
        {"#outer { font-weight: 300 } #s { font-weight: bolder }", "s", "font-weight", "400"},
        {"#outer { white-space: nowrap }", "s", "white-space", "nowrap"},
        {"#outer { text-align: center }", "s", "text-align", "center"},
        // Percentages stay for the layout, except where the value is computed from them.
        {"#s { width: 50%; }", "s", "width", "50%"},
        {"#s { width: auto }", "s", "width", "auto"},
        {"#s { width: -5px }", "s", "width", "auto"}, // negative widths are invalid
        {"#s { margin-left: -5px }", "s", "margin-left", "-5px"},
        {"#s { opacity: 1.5 }", "s", "opacity", "1"},
        {"#s { z-index: 2.5 } #s { z-index: 3 }", "s", "z-index", "3"},
        {"#s { z-index: 2.5 }", "s", "z-index", "auto"},
        {"#s { width: 12pt }", "s", "width", "16px"},
        {"#s { width: 10 }", "s", "width", "auto"}, // unitless lengths are invalid in sheets
        {"#s { background-image: url(a.png) }", "s", "background-image", "url(\"a.png\")"},
        {"#s { color: rgba(0, 0, 0, 0.5) }", "s", "color", "rgba(0, 0, 0, 0.5)"},
        {"#s { position: absolute; top: 0; right: 1px }", "s", "right", "1px"},
        {"#s { position: sticky }", "s", "position", "static"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed(html, c.css, c.id, c.property), c.expected) << c.css << " → " << c.property;
}

TEST(Cascade, ARuleFoundByItsIdClassOrTagMatchesOnlyWhereItsWholeSelectorDoes)
{
    // Rules are looked up by the id, class or tag of their rightmost compound; what else the
    // selector asks must still hold.
    const char* html = R"(<div id=d class="x"><p id=p1 class="x z" title=t>a</p><p id=p2 class="x">b</p>
        <span id=s class="z">c</span></div>)";
    const char* set = "7px"; // margin-left is not inherited
    const char* unset = "0px";
    struct Case {
        const char* css;
        const char* id;
        const char* expected;
    } cases[] = {
        {"p.x.z { margin-left: 7px }", "p1", set},
        {"p.x.z { margin-left: 7px }", "p2", unset},
        {".x.z { margin-left: 7px }", "d", unset},
        {"div .x { margin-left: 7px }", "p2", set},
        {"div .x { margin-left: 7px }", "d", unset},
        {"div > .z { margin-left: 7px }", "s", set},
        {"p > .z { margin-left: 7px }", "s", unset},
        {"* { margin-left: 7px }", "s", set},
        {"*.z { margin-left: 7px }", "s", set},
        {"*.z { margin-left: 7px }", "p2", unset},
        {".x[title] { margin-left: 7px }", "p1", set},
        {".x[title] { margin-left: 7px }", "p2", unset},
        {".x:first-child { margin-left: 7px }", "p2", unset},
        {"p:last-child { margin-left: 7px }", "p2", unset},
        {"#p1.z { margin-left: 7px }", "p1", set},
        {"#p2.z { margin-left: 7px }", "p2", unset},
        {"P { margin-left: 7px }", "p2", set},     // tags are of any case
        {"#P2 { margin-left: 7px }", "p2", unset}, // ids are not
        {".X { margin-left: 7px }", "p2", unset},  // nor classes
        {".x::before { margin-left: 7px }", "p2", unset},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed(html, c.css, c.id, "margin-left"), c.expected) << c.css << " on #" << c.id;
}

TEST(Cascade, ShorthandsExpandAsCssSays)
{
    struct Case {
        const char* css;
        const char* property;
        const char* expected;
    } cases[] = {
        {"margin: 1px", "margin-left", "1px"},
        {"margin: 1px 2px", "margin-left", "2px"},
        {"margin: 1px 2px 3px", "margin-bottom", "3px"},
        {"margin: 1px 2px 3px", "margin-left", "2px"},
        {"margin: 1px 2px 3px 4px", "margin-left", "4px"},
        {"margin: 0 auto", "margin-right", "auto"},
        {"margin: 1px 2px 3px 4px 5px; margin-left: 6px", "margin-left", "6px"},
        {"margin-left: 6px; margin: 1px 2px 3px 4px 5px", "margin-left", "6px"},
        {"margin-left: 6px; margin: 1px", "margin-left", "1px"},
        {"padding: 1em 2px", "padding-top", "16px"},
        {"padding: -1px", "padding-top", "0px"},
        {"border: 2px solid red", "border-left-width", "2px"},
        {"border: 2px solid red", "border-bottom-color", "rgb(255, 0, 0)"},
        {"border: solid", "border-top-width", "3px"},
        {"border-top-style: solid", "border-top-width", "3px"},
        {"color: blue; border: solid", "border-top-color", "rgb(0, 0, 255)"},
        {"border: 2px red", "border-top-width", "0px"}, // no style: none, so no width
        {"border: 2px solid red; border-top: dashed", "border-top-color", "rgb(0, 0, 0)"},
        {"border: 2px solid red; border-top: thin dashed", "border-top-width", "1px"},
        {"border: 2px solid red; border-top: thin dashed", "border-left-width", "2px"},
        {"border: 1px solid solid", "border-top-width", "0px"},
        {"border-width: 1px 2px; border-style: solid", "border-right-width", "2px"},
        {"border-style: solid dashed; border-color: red blue green", "border-left-color", "rgb(0, 0, 255)"},
        {"border-radius: 4px 8px", "border-radius", "4px"},
        {"background: #fff url(x.png) no-repeat center", "background-color", "rgb(255, 255, 255)"},
        {"background: #fff url(x.png) no-repeat center", "background-image", "url(\"x.png\")"},
        {"background-color: red; background: url(x.png)", "background-color", "rgba(0, 0, 0, 0)"},
        {"font: bold italic 12px/30px Georgia, serif", "font-weight", "700"},
        {"font: bold italic 12px/30px Georgia, serif", "font-style", "italic"},
        {"font: bold italic 12px/30px Georgia, serif", "font-size", "12px"},
        {"font: bold italic 12px/30px Georgia, serif", "line-height", "30px"},
        {"font: bold italic 12px/30px Georgia, serif", "font-family", "Georgia, serif"},
        {"line-height: 3; font: 24px 'Helvetica Neue'", "line-height", "normal"},
        {"font: 24px 'Helvetica Neue'", "font-family", "\"Helvetica Neue\""},
        {"font-size: 9px; font: bold sans-serif", "font-size", "9px"}, // no size: invalid
        {"text-decoration: underline dotted red", "text-decoration", "underline"},
        {"text-decoration: none", "text-decoration", "none"},
        {"overflow: hidden", "overflow", "hidden"},
        {"list-style: square inside", "list-style-type", "square"},
        {"list-style: square inside", "list-style-position", "inside"},
        {"list-style: none", "list-style-type", "none"},
        {"list-style: url(dot.png) inside", "list-style-type", "disc"},
        {"list-style: none url(dot.png)", "list-style-type", "none"},
        {"list-style-type: square; list-style: inside", "list-style-type", "disc"},
        {"list-style-type: square; list-style: wavy", "list-style-type", "square"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed("<p id=x>t</p>", std::string("#x {") + c.css + "}", "x", c.property), c.expected)
            << c.css << " → " << c.property;
}

// Backgrounds' layers, places, sizes and repeats and the shadows, as getComputedStyle gives them:
// places and sizes of each layer in one form, lengths in px, what is not valid dropped.
TEST(Cascade, BackgroundsAndShadowsComputeToOneForm)
{
    struct Case {
        const char* css;
        const char* property;
        const char* expected;
    } cases[] = {
        {"background-position: center", "background-position", "50% 50%"},
        {"background-position: top", "background-position", "50% 0%"},
        {"background-position: bottom right", "background-position", "100% 100%"},
        {"background-position: 10px", "background-position", "10px 50%"},
        {"background-position: 1em 25%", "background-position", "16px 25%"},
        {"background-position: right 10px top", "background-position", "right 10px top 0%"},
        {"background-position: left 5% bottom 2px, 0 0", "background-position",
         "left 5% bottom 2px, 0px 0px"},
        {"background-position: left left", "background-position", "0% 0%"},
        {"background-size: cover", "background-size", "cover"},
        {"background-size: 50%", "background-size", "50% auto"},
        {"background-size: auto 2em", "background-size", "auto 32px"},
        {"-webkit-background-size: 10px", "background-size", "10px 10px"},
        {"background-size: -1px", "background-size", "auto"},
        {"background-repeat: repeat no-repeat", "background-repeat", "repeat-x"},
        {"background-repeat: space round", "background-repeat", "space round"},
        {"background-repeat: repeat-y, no-repeat", "background-repeat", "repeat-y, no-repeat"},
        {"background-image: linear-gradient(to right, red 1em, blue)", "background-image",
         "linear-gradient(to right, red 16px, blue)"},
        {"background-image: -webkit-gradient(linear, left top, left bottom, from(red), to(blue))",
         "background-image", "-webkit-gradient(linear, left top, left bottom, from(red), to(blue))"},
        {"background-image: linear-gradient(red)", "background-image", "none"},
        {"background-image: radial-gradient(circle 10px 20px, red, blue)", "background-image", "none"},
        {"background: url(a.png) no-repeat right 5px top / 10px 20px, linear-gradient(red, blue) #fff",
         "background-image", "url(a.png), linear-gradient(red, blue)"},
        {"background: url(a.png) no-repeat right 5px top / 10px 20px, linear-gradient(red, blue) #fff",
         "background-position", "right 5px top 0%, 0% 0%"},
        {"background: url(a.png) no-repeat right 5px top / 10px 20px, linear-gradient(red, blue) #fff",
         "background-size", "10px 20px, auto"},
        {"background: url(a.png) no-repeat right 5px top / 10px 20px, linear-gradient(red, blue) #fff",
         "background-repeat", "no-repeat, repeat"},
        {"background: url(a.png) no-repeat right 5px top / 10px 20px, linear-gradient(red, blue) #fff",
         "background-color", "rgb(255, 255, 255)"},
        {"background-size: 5px; background: red", "background-size", "auto"},
        {"background: red, url(a.png)", "background-color", "rgba(0, 0, 0, 0)"}, // the colour goes last
        {"box-shadow: 2px 3px red", "box-shadow", "rgb(255, 0, 0) 2px 3px 0px 0px"},
        {"box-shadow: inset 0 0 1em rgba(0,0,0,.5), 1px 1px", "box-shadow",
         "rgba(0, 0, 0, 0.5) 0px 0px 16px 0px inset, currentcolor 1px 1px 0px 0px"},
        {"-webkit-box-shadow: red 1px 2px 3px 4px", "box-shadow", "rgb(255, 0, 0) 1px 2px 3px 4px"},
        {"box-shadow: 1px", "box-shadow", "none"},
        {"box-shadow: 1px 1px -2px", "box-shadow", "none"},
        {"box-shadow: 1px red 1px", "box-shadow", "none"},
        {"text-shadow: 1px 1px 2px black", "text-shadow", "rgb(0, 0, 0) 1px 1px 2px"},
        {"text-shadow: inset 1px 1px", "text-shadow", "none"},
        {"text-shadow: 1px 1px 1px 1px", "text-shadow", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed("<p id=x>t</p>", std::string("#x {") + c.css + "}", "x", c.property), c.expected)
            << c.css << " → " << c.property;
    // Inherited as a shadow is: the text's shadow is its parent's.
    EXPECT_EQ(computed("<p style='text-shadow: 1px 1px red'><b id=x>t</b></p>", "", "x", "text-shadow"),
              "rgb(255, 0, 0) 1px 1px 0px");
}

TEST(Cascade, MediaQueriesTestTheViewSize)
{
    struct Case {
        const char* media;
        CoreGraphics::Size viewport;
        bool applies;
    } cases[] = {
        {"(orientation: portrait)", {320, 480}, true},
        {"(orientation: portrait)", {480, 320}, false},
        {"(orientation: landscape)", {480, 320}, true},
        {"screen and (min-width: 320px)", {320, 480}, true},
        {"screen and (min-width: 321px)", {320, 480}, false},
        {"(max-height: 30em)", {320, 480}, true},
        {"(width: 320px) and (height: 480px)", {320, 480}, true},
        {"print", {320, 480}, false},
        {"print, (max-width: 400px)", {320, 480}, true},
        {"not print", {320, 480}, true},
        {"not screen and (min-width: 100px)", {320, 480}, false},
        {"(min-resolution: 2dppx)", {320, 480}, false}, // other features never match
        {"(400px <= width)", {480, 320}, false},
        {"all", {320, 480}, true},
    };
    for (const auto& c : cases) {
        std::string css = std::string("@media ") + c.media + " { #x { color: red } }";
        EXPECT_EQ(computed("<p id=x>t</p>", css, "x", "color", c.viewport),
                  c.applies ? "rgb(255, 0, 0)" : "rgb(0, 0, 0)")
            << c.media << " at " << c.viewport.width << "×" << c.viewport.height;
    }
    // Nested conditions must all hold.
    EXPECT_EQ(computed("<p id=x>t</p>", "@media (min-width: 1px) { @media print { #x { color: red } } }", "x",
                       "color"),
              "rgb(0, 0, 0)");
}

TEST(Cascade, PresentationalAttributesLoseToAnyRule)
{
    const char* html = "<body bgcolor=#00ff00><font id=f color=red>t</font></body>";
    EXPECT_EQ(computed(html, "", "f", "color"), "rgb(255, 0, 0)");
    EXPECT_EQ(computed(html, "* { color: blue }", "f", "color"), "rgb(0, 0, 255)");
    const char* picture = "<img id=i width=120 height='50%'><iframe id=f width=12px height=x></iframe>";
    EXPECT_EQ(computed(picture, "", "i", "width"), "120px");
    EXPECT_EQ(computed(picture, "", "i", "height"), "50%");
    EXPECT_EQ(computed(picture, "img { width: 10px }", "i", "width"), "10px");
    EXPECT_EQ(computed(picture, "", "f", "width"), "12px");
    EXPECT_EQ(computed(picture, "", "f", "height"), "auto");
}

// An element's inline style is read once for the cascade and read again after any change to it:
// a declaration set, the attribute set anew or removed.
TEST(Cascade, InlineStyleIsReadAgainAfterEachChange)
{
    Document document;
    HtmlParser::parseDocument("<div id=d style='width: 10px; margin: 1px 2px'></div>", document);
    StyleResolver resolver({320, 480});
    Element& element = *document.elementById("d");
    auto value = [&](const char* property) {
        return resolver.resolve(element).serialize(*cssPropertyNamed(property));
    };
    EXPECT_EQ(value("width"), "10px");
    EXPECT_EQ(value("margin-left"), "2px");
    element.setStyleValue("width", "20px");
    EXPECT_EQ(value("width"), "20px");
    element.setAttribute("style", "margin: 3px !important");
    EXPECT_EQ(value("width"), "auto");
    EXPECT_EQ(value("margin-left"), "3px");
    element.removeAttribute("style");
    EXPECT_EQ(value("margin-left"), "0px");
    // A style too long to be kept is read each time.
    element.setAttribute("style", "width: 40px; font-family: '" + std::string(3000, 'a') + "'");
    EXPECT_EQ(value("width"), "40px");
    element.setStyleValue("width", "50px");
    EXPECT_EQ(value("width"), "50px");
}

TEST(Cascade, RulesAskingForAncestorsMatchByTheirTagsIdsAndClasses)
{
    // Classes written between tabs, newlines and runs of spaces; names that are prefixes of
    // others; the element's own names, which are not its ancestors'.
    const char* html = "<div id=top class=\"  wide\tdark\n theme-3 \"><section><ul class=list>"
                       "<li id=item class=\"x y\"><span id=leaf class=own>t</span></li></ul></section></div>";
    struct Case {
        const char* css;
        bool matches;
    } cases[] = {
        {"div span", true},
        {"DIV SPAN", true},
        {"#top span", true},
        {".dark span", true},
        {".theme-3 span", true},
        {"div#top.wide.dark section ul.list span", true},
        {"ul > li.x.y > span", true},
        {"section > ul li#item > .own", true},
        {"#top .list .y .own", true},
        {".theme span", false},
        {".theme-30 span", false},
        {"#to span", false},
        {"p span", false},
        {".own span", false},
        {"#leaf span", false},
        {".list > span", false},
        {"div.missing span", false},
    };
    for (const auto& c : cases) {
        Document document;
        HtmlParser::parseDocument(html, document);
        StyleResolver resolver({320, 480});
        resolver.addSheet(std::make_shared<CssSheet>(parseCssSheet(std::string(c.css) + " { color: red }")));
        const Element* leaf = document.elementById("leaf");
        ASSERT_TRUE(leaf);
        const char* expected = c.matches ? "rgb(255, 0, 0)" : "rgb(0, 0, 0)";
        // Resolved with its ancestors (what a page asks), and on its own under its parent's style.
        EXPECT_EQ(resolver.resolve(*leaf).serialize(CssProperty::Color), expected) << c.css;
        ComputedStyle parent = resolver.resolve(*leaf->parentElement());
        EXPECT_EQ(resolver.resolve(*leaf, parent).serialize(CssProperty::Color), expected) << c.css;
    }
}

TEST(Cascade, RareValuesPassToChildrenOnlyWhereInherited)
{
    // A style holds floats, backgrounds' layers, tables' spacing and shadows apart; a child takes
    // what of them is inherited, through ancestors that set only what is not.
    struct Case {
        const char* html;
        const char* property;
        const char* expected;
    } cases[] = {
        {"<div style='float: left; background-position: 5px 5px'><p id=x>t</p></div>", "float", "none"},
        {"<div style='float: left; background-position: 5px 5px'><p id=x>t</p></div>", "background-position",
         "0% 0%"},
        {"<div style='text-shadow: 1px 1px red'><span style='float: left'><b id=x>t</b></span></div>",
         "text-shadow", "rgb(255, 0, 0) 1px 1px 0px"},
        {"<div style='border-collapse: collapse'><p style='background-size: cover'><i id=x>t</i></p></div>",
         "border-collapse", "collapse"},
        {"<div style='border-collapse: collapse'><p style='background-size: cover'><i id=x>t</i></p></div>",
         "background-size", "auto"},
        {"<div style='float: left'><p style='text-shadow: 2px 2px blue'><i id=x>t</i></p></div>",
         "text-shadow", "rgb(0, 0, 255) 2px 2px 0px"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computed(c.html, "", "x", c.property), c.expected) << c.html << " → " << c.property;

    // A style written over again (as the layout reuses them) keeps nothing of the element before.
    Document document;
    HtmlParser::parseDocument("<div id=a style='text-shadow: 1px 1px red; float: left'></div>"
                              "<div id=b style='clear: both'></div><div id=c></div>",
                              document);
    StyleResolver resolver({320, 480});
    ComputedStyle root = resolver.resolve(*document.documentElement());
    ComputedStyle style;
    for (const char* id : {"a", "b", "c"}) {
        resolver.resolve(*document.elementById(id), root, style);
        const bool first = std::string_view(id) == "a";
        EXPECT_EQ(style.serialize(CssProperty::TextShadow), first ? "rgb(255, 0, 0) 1px 1px 0px" : "none")
            << id;
        EXPECT_EQ(style.serialize(CssProperty::Float), first ? "left" : "none") << id;
        EXPECT_EQ(style.serialize(CssProperty::Clear), std::string_view(id) == "b" ? "both" : "none") << id;
    }
}

TEST(Cascade, ResolversOfTheSameSheetsAgreeWithTheirOwnViewAndLaterSheets)
{
    // Rules filed for one page serve the next with the same sheets: never at another view size,
    // never without a sheet added since.
    Document document;
    HtmlParser::parseDocument("<p id=x>t</p>", document);
    const Element& x = *document.elementById("x");
    auto narrow =
        std::make_shared<CssSheet>(parseCssSheet("@media (max-width: 400px) { #x { color: red } }"));
    auto colour = [&](CoreGraphics::Size viewport, std::vector<std::shared_ptr<CssSheet>> sheets) {
        StyleResolver resolver(viewport);
        for (auto& sheet : sheets)
            resolver.addSheet(sheet);
        return resolver.resolve(x).serialize(CssProperty::Color);
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(colour({320, 480}, {narrow}), "rgb(255, 0, 0)");
        EXPECT_EQ(colour({800, 480}, {narrow}), "rgb(0, 0, 0)");
    }
    auto blue = std::make_shared<CssSheet>(parseCssSheet("#x { color: blue }"));
    EXPECT_EQ(colour({320, 480}, {narrow, blue}), "rgb(0, 0, 255)");
    EXPECT_EQ(colour({320, 480}, {blue, narrow}), "rgb(255, 0, 0)");

    StyleResolver resolver({320, 480});
    resolver.addSheet(narrow);
    EXPECT_EQ(resolver.resolve(x).serialize(CssProperty::Color), "rgb(255, 0, 0)");
    resolver.addSheet(blue);
    EXPECT_EQ(resolver.resolve(x).serialize(CssProperty::Color), "rgb(0, 0, 255)");
}
