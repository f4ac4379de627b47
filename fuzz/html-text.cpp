// Text with HTML in it (news notes, titles from the server) through the string categories:
// whatever the bytes, decoding entities, converting to plain text, stripping tags, linking
// addresses and escaping never crash; for UTF-8 text every result is UTF-8, and escaping then
// unescaping gives the text back.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "platform/uikit/UIKitClasses.h"
#include "toolkit/categories/NSStringHTML.h"
#include "toolkit/categories/NSStringHTMLEntityAdditions.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_registered = (UIKit::registerClasses(), true);
    (void)s_registered;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = Foundation::isValidUTF8(text);
    auto check = [&](const char* what, const std::string& result) {
        if (utf8 && !Foundation::isValidUTF8(result))
            Fuzz::fail(what, result);
    };
    check("decoded entities that are not UTF-8", NSStringHTML::stringByDecodingHTMLEntities(text));
    check("plain text that is not UTF-8", NSStringHTML::stringByConvertingHTMLToPlainText(text));
    check("stripped text that is not UTF-8", NSStringHTML::stringByStrippingTags(text));
    check("linked text that is not UTF-8", NSStringHTML::stringByLinkifyingURLs(text));
    check("line breaks that are not UTF-8", NSStringHTML::stringWithNewLinesAsBRs(text));
    NSStringHTML::escapedUnicode(text);
    NSStringHTML::convertEntities(text);
    if (utf8) {
        std::string escaped = NSStringHTMLEntityAdditions::ent_stringByEscapingForHTML(text);
        if (NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML(escaped) != text)
            Fuzz::fail("escaping then unescaping changed the text", escaped);
        std::string ascii = NSStringHTMLEntityAdditions::ent_stringByEscapingForAsciiHTML(text);
        if (NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML(ascii) != text)
            Fuzz::fail("ASCII escaping then unescaping changed the text", ascii);
    }
    return 0;
}
