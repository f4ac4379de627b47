// Escaping text as HTML character references and reading them back (the category
// HTMLEntityAdditions of strings). Two entity tables stand behind it: the HTML one (the special
// characters of HTML 4.01 and "&apos;", 33 records) and the ASCII one (every named reference of
// HTML 4.01 and "&apos;", 253 records), each sorted by the UTF-16 unit it stands for. Escaping
// for ASCII HTML also writes every other unit of 128 or more as a decimal reference, so its
// result is pure ASCII. Nothing in the application calls it; it keeps the toolkit whole.
//
//     NSStringHTMLEntityAdditions::ent_stringByEscapingForAsciiHTML("café");  // "caf&eacute;"
//     NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML("&#x41;&lt;"); // "A<"
#pragma once

#include <span>
#include <string>
#include <string_view>

struct HTMLEscapeMap {
    const char* escapeSequence;
    char16_t uchar;
};

class NSStringHTMLEntityAdditions {
public:
    static std::span<const HTMLEscapeMap> htmlEscapeMap();
    static std::span<const HTMLEscapeMap> asciiHTMLEscapeMap();

    // The text with each UTF-16 unit found in the table written as its entity and, with
    // `escapingUnicode`, each other unit of 128 or more as "&#<decimal>;" (a character outside
    // the basic plane gives one reference per surrogate unit).
    static std::string ent_stringByEscapingHTMLUsingTable(std::string_view text,
                                                          std::span<const HTMLEscapeMap> table,
                                                          bool escapingUnicode);
    static std::string ent_stringByEscapingForHTML(std::string_view text);
    static std::string ent_stringByEscapingForAsciiHTML(std::string_view text);
    // Named references of the ASCII table (case-sensitive) and decimal or hexadecimal ones of
    // 1 to 65534 become their unit; a candidate "&...;" is 4 to 10 units long, anything else
    // stays as written.
    static std::string ent_stringByUnescapingFromHTML(std::string_view text);
};
