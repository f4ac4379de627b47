#include "platform/webkit/detail/CssTokenizer.h"

#include "platform/foundation/String.h"

#include <cmath>
#include <cstdlib>

namespace WebKit::detail {

namespace {

using Type = CssToken::Type;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isName(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    std::vector<CssToken> run()
    {
        std::vector<CssToken> tokens;
        while (true) {
            skipComments();
            if (m_at >= m_text.size())
                break;
            size_t begin = m_at;
            CssToken token = next();
            token.begin = begin;
            token.end = m_at;
            tokens.push_back(std::move(token));
        }
        return tokens;
    }

private:
    char at(size_t offset = 0) const { return m_at + offset < m_text.size() ? m_text[m_at + offset] : '\0'; }

    void skipComments()
    {
        while (at() == '/' && at(1) == '*') {
            size_t close = m_text.find("*/", m_at + 2);
            m_at = close == std::string_view::npos ? m_text.size() : close + 2;
        }
    }

    static CssToken simple(Type type) { return CssToken{type, {}}; }

    // Whether the two characters at `offset` start a valid escape.
    bool validEscape(size_t offset = 0) const
    {
        return at(offset) == '\\' && at(offset + 1) != '\n' && m_at + offset + 1 < m_text.size();
    }

    bool startsIdentifier(size_t offset = 0) const
    {
        char c = at(offset);
        if (c == '-')
            return isNameStart(at(offset + 1)) || at(offset + 1) == '-' || validEscape(offset + 1);
        if (isNameStart(c))
            return true;
        return validEscape(offset);
    }

    bool startsNumber() const
    {
        char c = at();
        if (c == '+' || c == '-')
            return isDigit(at(1)) || (at(1) == '.' && isDigit(at(2)));
        if (c == '.')
            return isDigit(at(1));
        return isDigit(c);
    }

    // After the backslash: hex digits (up to six) and one whitespace, or one character.
    void escape(std::string& out)
    {
        ++m_at;
        if (m_at >= m_text.size()) {
            Foundation::appendUTF8(out, 0xFFFD);
            return;
        }
        char32_t code = 0;
        int digits = 0;
        while (digits < 6 && Foundation::hexDigitValue(at()) >= 0) {
            code = code * 16 + char32_t(Foundation::hexDigitValue(at()));
            ++digits;
            ++m_at;
        }
        if (digits == 0) {
            out += m_text[m_at++];
            return;
        }
        if (isWhitespace(at()))
            ++m_at;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        Foundation::appendUTF8(out, code);
    }

    std::string name()
    {
        std::string result;
        while (m_at < m_text.size()) {
            if (isName(at()))
                result += m_text[m_at++];
            else if (validEscape())
                escape(result);
            else
                break;
        }
        return result;
    }

    CssToken numeric()
    {
        size_t start = m_at;
        bool integer = true;
        if (at() == '+' || at() == '-')
            ++m_at;
        while (isDigit(at()))
            ++m_at;
        if (at() == '.' && isDigit(at(1))) {
            integer = false;
            m_at += 2;
            while (isDigit(at()))
                ++m_at;
        }
        if ((at() == 'e' || at() == 'E') &&
            (isDigit(at(1)) || ((at(1) == '+' || at(1) == '-') && isDigit(at(2))))) {
            integer = false;
            m_at += 2;
            while (isDigit(at()))
                ++m_at;
        }
        std::string digits(m_text.substr(start, m_at - start));
        double number = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(number))
            number = number > 0 ? 1e308 : -1e308;
        CssToken token{Type::Number};
        token.number = number;
        token.integer = integer;
        if (startsIdentifier()) {
            token.type = Type::Dimension;
            token.unit = name();
        } else if (at() == '%') {
            ++m_at;
            token.type = Type::Percentage;
        }
        return token;
    }

    CssToken string(char quote)
    {
        ++m_at;
        CssToken token{Type::String, {}};
        while (m_at < m_text.size()) {
            char c = at();
            if (c == quote) {
                ++m_at;
                return token;
            }
            if (c == '\n') {
                token.type = Type::BadString; // the line end is left for the next token
                token.value.clear();
                return token;
            }
            if (c == '\\') {
                if (m_at + 1 >= m_text.size())
                    ++m_at;
                else if (at(1) == '\n')
                    m_at += 2;
                else
                    escape(token.value);
                continue;
            }
            token.value += c;
            ++m_at;
        }
        return token; // the end of the sheet closes the string
    }

    // After "url(": the unquoted url up to its ")".
    CssToken url()
    {
        CssToken token{Type::Url, {}};
        while (isWhitespace(at()))
            ++m_at;
        while (m_at < m_text.size()) {
            char c = at();
            if (c == ')') {
                ++m_at;
                return token;
            }
            if (isWhitespace(c)) {
                while (isWhitespace(at()))
                    ++m_at;
                if (at() == ')' || m_at >= m_text.size())
                    continue;
                return badUrl();
            }
            if (c == '"' || c == '\'' || c == '(' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return badUrl();
            if (c == '\\') {
                if (!validEscape())
                    return badUrl();
                escape(token.value);
                continue;
            }
            token.value += c;
            ++m_at;
        }
        return token;
    }

    CssToken badUrl()
    {
        while (m_at < m_text.size()) {
            if (at() == ')') {
                ++m_at;
                break;
            }
            if (validEscape())
                m_at += 2;
            else
                ++m_at;
        }
        return simple(Type::BadUrl);
    }

    CssToken identLike()
    {
        std::string text = name();
        if (at() != '(')
            return CssToken{Type::Ident, std::move(text)};
        ++m_at;
        if (Foundation::asciiLowercase(text) == "url") {
            size_t look = m_at;
            while (look < m_text.size() && isWhitespace(m_text[look]))
                ++look;
            if (look >= m_text.size() || (m_text[look] != '"' && m_text[look] != '\''))
                return url();
            // url("…") is a function whose argument is a string
        }
        return CssToken{Type::Function, std::move(text)};
    }

    CssToken delim()
    {
        // One whole character, however many bytes it has.
        size_t length = 1;
        while (m_at + length < m_text.size() &&
               (static_cast<unsigned char>(m_text[m_at + length]) & 0xC0) == 0x80)
            ++length;
        CssToken token{Type::Delim, std::string(m_text.substr(m_at, length))};
        m_at += length;
        return token;
    }

    CssToken next()
    {
        char c = at();
        if (isWhitespace(c)) {
            while (isWhitespace(at()))
                ++m_at;
            return simple(Type::Whitespace);
        }
        switch (c) {
        case '"':
        case '\'':
            return string(c);
        case '#':
            if (isName(at(1)) || validEscape(1)) {
                ++m_at;
                bool id = startsIdentifier();
                CssToken token{Type::Hash, name()};
                token.idHash = id;
                return token;
            }
            return delim();
        case '(':
            ++m_at;
            return simple(Type::LeftParen);
        case ')':
            ++m_at;
            return simple(Type::RightParen);
        case '+':
        case '.':
            return startsNumber() ? numeric() : delim();
        case ',':
            ++m_at;
            return simple(Type::Comma);
        case '-':
            if (startsNumber())
                return numeric();
            if (at(1) == '-' && at(2) == '>') {
                m_at += 3;
                return simple(Type::CDC);
            }
            return startsIdentifier() ? identLike() : delim();
        case ':':
            ++m_at;
            return simple(Type::Colon);
        case ';':
            ++m_at;
            return simple(Type::Semicolon);
        case '<':
            if (m_text.substr(m_at, 4) == "<!--") {
                m_at += 4;
                return simple(Type::CDO);
            }
            return delim();
        case '@':
            if (startsIdentifier(1)) {
                ++m_at;
                return CssToken{Type::AtKeyword, name()};
            }
            return delim();
        case '[':
            ++m_at;
            return simple(Type::LeftSquare);
        case ']':
            ++m_at;
            return simple(Type::RightSquare);
        case '{':
            ++m_at;
            return simple(Type::LeftCurly);
        case '}':
            ++m_at;
            return simple(Type::RightCurly);
        case '\\':
            return validEscape() ? identLike() : delim();
        default:
            break;
        }
        if (isDigit(c))
            return numeric();
        if (isNameStart(c))
            return identLike();
        return delim();
    }

    std::string_view m_text;
    size_t m_at = 0;
};

} // namespace

std::string preprocessCss(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            result += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\f') {
            result += '\n';
        } else if (c == '\0') {
            Foundation::appendUTF8(result, 0xFFFD);
        } else {
            result += c;
        }
    }
    return result;
}

std::vector<CssToken> tokenizeCss(std::string_view preprocessed)
{
    return Tokenizer(preprocessed).run();
}

} // namespace WebKit::detail
