#include "platform/foundation/StringsFile.h"

#include "platform/foundation/String.h"

namespace Foundation {

namespace {

std::optional<std::string> decodeText(const Data& bytes)
{
    const uint8_t* p = bytes.bytes();
    size_t n = bytes.length();
    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        if (n % 2)
            return std::nullopt;
        bool bigEndian = p[0] == 0xFE;
        std::u16string units;
        units.reserve(n / 2 - 1);
        for (size_t i = 2; i < n; i += 2)
            units.push_back(bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i]));
        return fromUTF16(units);
    }
    std::string_view text = bytes.view();
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (!isValidUTF8(text))
        return std::nullopt;
    return std::string(text);
}

// Characters a bare (unquoted) word may hold, as in old-style property lists.
bool isBareChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    std::optional<Dictionary> run()
    {
        Dictionary table;
        for (;;) {
            if (!skipSpace())
                return std::nullopt;
            if (atEnd())
                return table;
            auto key = word();
            if (!key || !skipSpace())
                return std::nullopt;
            std::string value;
            if (peek() == ';') {
                value = *key;
            } else {
                if (peek() != '=')
                    return fail("expected '=' or ';'");
                ++m_pos;
                if (!skipSpace())
                    return std::nullopt;
                auto v = word();
                if (!v || !skipSpace())
                    return std::nullopt;
                if (peek() != ';')
                    return fail("expected ';'");
                value = std::move(*v);
            }
            ++m_pos;
            table.set(std::move(*key), Value(std::move(value)));
        }
    }

    const std::string& error() const { return m_error; }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    std::nullopt_t fail(const char* reason)
    {
        if (m_error.empty())
            m_error = std::string(reason) + " at line " + std::to_string(m_line);
        return std::nullopt;
    }

    // Skips white space and comments; false on a comment that never closes.
    bool skipSpace()
    {
        while (!atEnd()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "//") {
                while (!atEnd() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos) {
                    fail("unterminated comment");
                    return false;
                }
                for (size_t i = m_pos; i < end; ++i)
                    m_line += m_text[i] == '\n';
                m_pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    std::optional<std::string> word()
    {
        if (peek() == '"')
            return quoted();
        size_t start = m_pos;
        while (!atEnd() && isBareChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start)
            return fail("expected a string");
        return std::string(m_text.substr(start, m_pos - start));
    }

    // A \U escape's UTF-16 unit: up to four hex digits.
    char16_t hexUnit()
    {
        char16_t unit = 0;
        for (int i = 0; i < 4 && hexDigitValue(peek()) >= 0; ++i)
            unit = char16_t(unit << 4 | hexDigitValue(m_text[m_pos++]));
        return unit;
    }

    std::optional<std::string> quoted()
    {
        ++m_pos;
        std::string out;
        for (;;) {
            if (atEnd())
                return fail("unterminated string");
            char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (c == '\n')
                ++m_line;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return fail("unterminated string");
            char e = m_text[m_pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                char16_t unit = hexUnit();
                char32_t c32 = unit;
                if (unit >= 0xD800 && unit < 0xDC00 && m_text.substr(m_pos, 2) == "\\U") {
                    size_t save = m_pos;
                    m_pos += 2;
                    char16_t low = hexUnit();
                    if (low >= 0xDC00 && low < 0xE000)
                        c32 = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_pos = save;
                }
                if (c32 >= 0xD800 && c32 < 0xE000)
                    c32 = 0xFFFD;
                appendUTF8(out, c32);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned v = unsigned(e - '0');
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                        v = v * 8 + unsigned(m_text[m_pos++] - '0');
                    appendUTF8(out, char32_t(v));
                } else {
                    if (e == '\n')
                        ++m_line;
                    out += e;
                }
            }
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
    std::string m_error;
};

} // namespace

std::optional<Dictionary> StringsFile::parse(const Data& bytes, std::string* error)
{
    auto text = decodeText(bytes);
    if (!text) {
        if (error)
            *error = "not UTF-8 or UTF-16 text";
        return std::nullopt;
    }
    Parser parser(*text);
    auto table = parser.run();
    if (!table && error)
        *error = parser.error();
    return table;
}

} // namespace Foundation
