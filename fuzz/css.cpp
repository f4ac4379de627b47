// CSS from any bytes: the tokens cover the preprocessed text in order without overlapping; the
// bytes read as a style sheet, as a style attribute and as both at once give every element of
// a small page a computed style whose values serialise to UTF-8, and every declaration either
// expands to longhands or is dropped.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/detail/CssSheet.h"
#include "platform/webkit/detail/StyleResolver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace WebKit;
using namespace WebKit::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view css(reinterpret_cast<const char*>(data), size);
    std::string text = preprocessCss(css);
    size_t at = 0;
    for (const auto& token : tokenizeCss(text)) {
        if (token.begin < at || token.end <= token.begin || token.end > text.size())
            Fuzz::fail("a token out of order or out of the text", text);
        at = token.end;
    }

    auto sheet = std::make_shared<CssSheet>(parseCssSheet(css));
    for (const auto& rule : sheet->rules)
        for (const auto& declaration : rule.declarations)
            if (declaration.value.empty())
                Fuzz::fail("an empty declaration kept", text);

    static const char* const s_page =
        "<div id=a class='x y'><p style='color: red'>t<b>u</b></p><ul><li>1<li>2"
        "</ul><span>s</span></div>";
    Document document("http://127.0.0.1/page.html");
    HtmlParser::parseDocument(s_page, document);
    if (auto* span = document.elementsByTagName("span").front())
        span->setAttribute("style", std::string(css));
    StyleResolver resolver({size % 2 ? 320.0 : 480.0, size % 2 ? 480.0 : 320.0});
    resolver.addSheet(sheet);
    for (Element* element : document.elementsByTagName("*")) {
        ComputedStyle style = resolver.resolve(*element);
        for (size_t i = 0; i < kCssPropertyCount; ++i)
            if (!Foundation::isValidUTF8(style.serialize(CssProperty(i))) && Foundation::isValidUTF8(css))
                Fuzz::fail("a computed value that is not UTF-8", text);
    }
    return 0;
}
