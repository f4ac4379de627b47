#include "toolkit/categories/NSStringHTML.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/String.h"
#include "platform/runtime/Class.h"
#include "toolkit/categories/NSStringHTMLEntityAdditions.h"

#include <array>
#include <set>

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x000C || c == 0x2028 || c == 0x2029;
}

bool isHTMLWhitespace(char16_t c)
{
    return c == u' ' || c == u'\t' || isLineBreak(c);
}

bool isTagNameCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Closing tags of these names leave no blank behind: they sit inside a line of text.
bool isInlineTag(std::string_view name)
{
    static constexpr std::array<std::string_view, 11> names{"a",      "b",    "i",    "q",       "span", "em",
                                                            "strong", "cite", "abbr", "acronym", "label"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Just past the next `marker` at or after `from`; the end when there is none.
size_t skipThrough(std::u16string_view text, size_t from, std::u16string_view marker)
{
    size_t at = text.find(marker, from);
    return at == std::u16string_view::npos ? text.size() : at + marker.size();
}

constexpr std::string_view LinkPattern =
    R"((?<!=")\b((http|https):\/\/[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%%&amp;:/~\+#]*[\w\-\@?^=%%&amp;/~\+#])?))";
constexpr std::string_view LinkTemplate = R"(<a href="$1" class="linkified">$1</a>)";

} // namespace

std::string NSStringHTML::stringByDecodingHTMLEntities(std::string_view text)
{
    return NSStringHTMLEntityAdditions::ent_stringByUnescapingFromHTML(text);
}

std::string NSStringHTML::stringByEncodingHTMLEntities(std::string_view text)
{
    return NSStringHTMLEntityAdditions::ent_stringByEscapingForAsciiHTML(text);
}

std::string NSStringHTML::stringByConvertingHTMLToPlainText(std::string_view text)
{
    std::u16string units = Foundation::toUTF16(text);
    std::u16string_view s = units;
    std::u16string result;
    size_t pos = 0;
    // A blank never starts the text and never ends it.
    auto appendBlank = [&] {
        if (!result.empty() && pos < s.size())
            result += u' ';
    };
    while (pos < s.size()) {
        size_t start = pos;
        while (pos < s.size() && s[pos] != u'<' && !isHTMLWhitespace(s[pos]))
            ++pos;
        result.append(s.substr(start, pos - start));
        if (pos >= s.size())
            break;
        if (s[pos] == u'<') {
            ++pos;
            if (s.substr(pos, 3) == u"!--") {
                pos = skipThrough(s, pos + 3, u"-->");
            } else if (pos < s.size() && s[pos] == u'/') {
                ++pos;
                size_t nameStart = pos;
                while (pos < s.size() && isTagNameCharacter(s[pos]))
                    ++pos;
                std::string name =
                    Foundation::asciiLowercase(Foundation::fromUTF16(s.substr(nameStart, pos - nameStart)));
                pos = skipThrough(s, pos, u">");
                if (name.empty() || !isInlineTag(name))
                    appendBlank();
            } else {
                pos = skipThrough(s, pos, u">");
            }
        } else {
            while (pos < s.size() && isHTMLWhitespace(s[pos]))
                ++pos;
            appendBlank();
        }
    }
    return stringByDecodingHTMLEntities(Foundation::fromUTF16(result));
}

std::string NSStringHTML::stringWithNewLinesAsBRs(std::string_view text)
{
    std::u16string units = Foundation::toUTF16(text);
    std::u16string result;
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t c = units[i];
        if (!isLineBreak(c)) {
            result += c;
            continue;
        }
        if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
            ++i;
        result += u"<br />";
    }
    return Foundation::fromUTF16(result);
}

std::string NSStringHTML::stringByRemovingNewLinesAndWhitespace(std::string_view text)
{
    std::u16string units = Foundation::toUTF16(text);
    std::u16string result;
    size_t pos = 0;
    while (pos < units.size()) {
        if (!isHTMLWhitespace(units[pos])) {
            result += units[pos++];
            continue;
        }
        while (pos < units.size() && isHTMLWhitespace(units[pos]))
            ++pos;
        if (!result.empty() && pos < units.size())
            result += u' ';
    }
    return Foundation::fromUTF16(result);
}

std::string NSStringHTML::stringByStrippingTags(std::string_view text)
{
    if (text.find('<') == std::string_view::npos)
        return std::string(text);
    std::set<std::string> tags;
    for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
        size_t close = text.find('>', open);
        tags.insert(std::string(text.substr(open, close == std::string_view::npos ? close : close - open)) +
                    ">");
        if (close == std::string_view::npos)
            break;
        open = close;
    }
    static const std::set<std::string, std::less<>> removedWithoutBlank{
        "<a>", "</a>", "<span>", "</span>", "<strong>", "</strong>", "<em>", "</em>"};
    std::string result(text);
    for (const std::string& tag : tags)
        result = Foundation::replaceOccurrences(result, tag, removedWithoutBlank.count(tag) ? "" : " ");
    return stringByRemovingNewLinesAndWhitespace(result);
}

std::string NSStringHTML::stringByLinkifyingURLs(std::string_view text)
{
    if (!Runtime::classNamed(Foundation::RegularExpression::staticClassName()))
        return std::string(text);
    auto links = Foundation::RegularExpression::regularExpressionWithPattern(LinkPattern, 0, nullptr);
    return links ? links->stringByReplacingMatchesInString(text, LinkTemplate) : std::string(text);
}

std::string NSStringHTML::escapedUnicode(std::string_view text)
{
    std::string result;
    for (char16_t unit : Foundation::toUTF16(text)) {
        if (unit < 127) {
            result += char(unit);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            result += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += hex[(unit >> shift) & 0xF];
        }
    }
    return result;
}

std::optional<std::string> NSStringHTML::convertEntities(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> replacements{{
        {"&amp;", "&"},
        {"&quot;", "\""},
        {"&#x27;", "'"},
        {"&#x39;", "'"},
        {"&#x92;", "'"},
        {"&#x96;", "'"},
        {"&gt;", ">"},
        {"&lt;", "<"},
    }};
    std::string result(*text);
    for (const auto& [from, to] : replacements)
        result = Foundation::replaceOccurrences(result, from, to);
    return result;
}
