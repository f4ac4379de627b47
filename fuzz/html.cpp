// HTML from any bytes: a page parses into a document that always has its html, head and body,
// serialises to valid UTF-8 and lays out and paints, and built a node at a time as a page's
// loading builds it is the same tree; the same bytes parse as a fragment in an
// element's context (the first byte picks which) and, read as a selector, either parse or are
// refused as a SyntaxError and then search the page.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "platform/graphics/Context.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/HtmlSerializer.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/Selector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace WebKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view html(reinterpret_cast<const char*>(data), size);
    Document document("http://127.0.0.1/page.html");
    HtmlParser::parseDocument(html, document);
    if (!document.documentElement() || !document.head() || !document.body())
        Fuzz::fail("a document without its html, head or body");
    std::string markup = HtmlSerializer::outerHTML(*document.documentElement());
    if (!Foundation::isValidUTF8(markup))
        Fuzz::fail("markup that is not UTF-8", markup);

    Document loaded("http://127.0.0.1/page.html");
    ParsedPage parsed{std::string(html)};
    std::vector<std::pair<ParsedPage::Place, Node*>> pending; // the next one last
    std::vector<ParsedPage::Place> inside = parsed.topLevel();
    for (auto it = inside.rbegin(); it != inside.rend(); ++it)
        pending.emplace_back(*it, &loaded);
    while (!pending.empty()) {
        auto [place, parent] = pending.back();
        pending.pop_back();
        auto node = parsed.build(place, loaded, inside);
        Node* into = node ? parent->appendChild(node).get() : parent;
        for (auto it = inside.rbegin(); it != inside.rend(); ++it)
            pending.emplace_back(*it, into);
    }
    if (HtmlSerializer::innerHTML(loaded) != HtmlSerializer::innerHTML(document))
        Fuzz::fail("a page built as it loads that differs from its whole parse", html);

    static const char* const s_contexts[] = {"div",      "tr",     "table", "script",
                                             "textarea", "select", "svg",   "x-y"};
    auto context = document.createElement(size ? s_contexts[data[0] % std::size(s_contexts)] : "div");
    auto fragment = HtmlParser::parseFragment(html, *context);
    if (fragment && !Foundation::isValidUTF8(HtmlSerializer::innerHTML(*fragment)))
        Fuzz::fail("fragment markup that is not UTF-8");

    try {
        Selector selector = Selector::parse(html);
        for (Element* element : selector.all(document))
            if (!selector.matches(*element))
                Fuzz::fail("a found element the selector does not match", html);
    } catch (const DomError& error) {
        if (error.name() != "SyntaxError")
            Fuzz::fail("a selector refused otherwise than as a SyntaxError", error.name());
    }

    Layout layout(document, {320, 480});
    if (layout.contentSize().width < 320 || layout.contentSize().height < 0)
        Fuzz::fail("a page smaller than its width");
    if (auto canvas = CoreGraphics::Context::create({320, 240}))
        layout.paint(*canvas);
    return 0;
}
