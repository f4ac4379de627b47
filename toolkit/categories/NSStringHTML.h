// HTML fragments to plain text and back (the category HTML of strings), on top of
// NSStringHTMLEntityAdditions: decoding and encoding entities, a fragment as plain text with
// its tags dropped (a closing block tag leaves one blank), line breaks as "<br />", runs of
// whitespace as one blank, tags stripped, and web addresses wrapped in links when the platform
// has regular expressions (the class "NSRegularExpression" is found by name). Nothing in the
// application calls it; it keeps the toolkit whole.
//
//     NSStringHTML::stringByConvertingHTMLToPlainText("<p>Привет</p>мир"); // "Привет мир"
#pragma once

#include <optional>
#include <string>
#include <string_view>

class NSStringHTML {
public:
    static std::string stringByDecodingHTMLEntities(std::string_view text);
    static std::string stringByEncodingHTMLEntities(std::string_view text);
    static std::string stringByConvertingHTMLToPlainText(std::string_view text);
    // A carriage return followed by a line feed gives one "<br />", every other line break one.
    static std::string stringWithNewLinesAsBRs(std::string_view text);
    // Every run of whitespace and line breaks as one blank, none at the start or the end.
    static std::string stringByRemovingNewLinesAndWhitespace(std::string_view text);
    // Links, spans, strong and em tags removed, every other tag replaced by a blank; then the
    // whitespace reduced.
    static std::string stringByStrippingTags(std::string_view text);
    // Web addresses not already inside an attribute wrapped as
    // <a href="..." class="linkified">...</a>; the text as it is without regular expressions.
    static std::string stringByLinkifyingURLs(std::string_view text);
    // Units below 127 as themselves, every other as "\u" and four lower-case hexadecimal digits.
    static std::string escapedUnicode(std::string_view text);
    // "&amp;", "&quot;", the apostrophe references "&#x27;", "&#x39;", "&#x92;", "&#x96;",
    // "&gt;" and "&lt;" replaced, in this order; nothing for nothing.
    static std::optional<std::string> convertEntities(std::optional<std::string_view> text);
};
