// The tokens of a style sheet as CSS reads them before it knows any rule: identifiers,
// functions, at-keywords, hashes, strings (and strings broken by a line end), urls (and bad
// ones), numbers, percentages and dimensions, whitespace, the comment openers <!-- and -->,
// delimiters and the bracket characters. Comments vanish. Each token keeps where it began and
// ended in the (preprocessed) text, so a rule's selector can be read from its source.
//
//     for (const CssToken& token : tokenizeCss("a { color: red }")) ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace WebKit::detail {

struct CssToken {
    enum class Type {
        Ident,
        Function, // `value` is the name, without the "("
        AtKeyword,
        Hash,
        String,
        BadString,
        Url,
        BadUrl,
        Delim, // `value` holds the one character (UTF-8)
        Number,
        Percentage,
        Dimension, // `unit` holds the unit
        Whitespace,
        CDO,
        CDC,
        Colon,
        Semicolon,
        Comma,
        LeftSquare,
        RightSquare,
        LeftParen,
        RightParen,
        LeftCurly,
        RightCurly,
    };
    CssToken(Type type = Type::Whitespace, std::string value = {}) : type(type), value(std::move(value)) {}

    Type type;
    std::string value; // the name, the string's or url's text (escapes resolved)
    double number = 0;
    bool integer = false; // a number written without fraction or exponent
    bool idHash = false;  // a hash whose text would be an identifier
    std::string unit;
    size_t begin = 0, end = 0; // in the preprocessed text

    bool is(Type t) const { return type == t; }
    bool isDelim(char c) const { return type == Type::Delim && value.size() == 1 && value[0] == c; }
};

// Line ends (CR LF, CR, FF) become LF and NUL becomes U+FFFD, as CSS reads its input.
std::string preprocessCss(std::string_view text);

// The tokens of already preprocessed text, without the end-of-file token.
std::vector<CssToken> tokenizeCss(std::string_view preprocessed);

} // namespace WebKit::detail
