#include "platform/webkit/detail/HtmlNesting.h"

#include "platform/webkit/detail/HtmlElements.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace WebKit::detail {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The characters that end a tag's name: white space, '/' and '>'.
constexpr auto kEndsName = [] {
    std::array<bool, 256> ends{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '\f', '/', '>'})
        ends[c] = true;
    return ends;
}();

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Elements whose end tag may be left out: the next one of their kind closes them, so a page
// that never closes them does not nest them. They do not count.
bool closesItself(std::string_view name)
{
    return isTagOneOf(name, {"body", "caption",  "colgroup", "dd",    "dt", "head",  "html",
                             "li",   "optgroup", "option",   "p",     "rb", "rp",    "rt",
                             "rtc",  "tbody",    "td",       "tfoot", "th", "thead", "tr"});
}

// Elements whose content is text up to their own end tag.
bool holdsRawText(std::string_view name)
{
    return holdsUnescapedText(name) || name == "textarea" || name == "title";
}

// Formatting elements: their end tag closes them alone and leaves the blocks opened inside
// them open (the tree builder moves those out and gives them a copy of the formatting).
bool isFormatting(std::string_view name)
{
    return isTagOneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                             "strong", "tt", "u"});
}

bool isForeignRoot(std::string_view name)
{
    return name == "svg" || name == "math";
}

struct Tag {
    std::string_view written; // the name as the markup has it
    bool isEnd = false;
    bool selfClosing = false;
    size_t end = 0; // just past the '>'
    // The name in lower case, kept for names as short as those of the elements the pass knows
    // (longer ones are none of them): no tag costs an allocation. Zeros follow the name, so two
    // names of one length compare as a whole buffer.
    char lower[16] = {};
    size_t lowerLength = 0;

    std::string_view name() const { return {lower, lowerLength}; }
};

// An element the pass holds open: its name as written and, when short, in lower case.
struct Open {
    std::string_view written;
    char lower[16];
    bool foreign; // svg or math

    explicit Open(const Tag& tag, bool foreign) : written(tag.written), foreign(foreign)
    {
        std::memcpy(lower, tag.lower, sizeof lower);
    }

    // Whether `tag` ends this element: the same name, whatever its letters' case.
    bool isEndedBy(const Tag& tag) const
    {
        if (written.size() != tag.written.size())
            return false;
        if (tag.lowerLength > 0)
            return std::memcmp(lower, tag.lower, sizeof lower) == 0;
        return Foundation::asciiCaseInsensitiveEqual(written, tag.written);
    }
};

class TagScanner {
public:
    explicit TagScanner(std::string_view html) : m_html(html) {}

    // The next start or end tag at or after `from` that the tokenizer would emit, skipping
    // comments, doctypes and stray '<'; nothing at the end of the input (a tag the input
    // ends inside is dropped by the tokenizer too).
    std::optional<std::pair<size_t, Tag>> next(size_t from) const
    {
        size_t n = m_html.size();
        for (size_t at = m_html.find('<', from); at != std::string_view::npos; at = m_html.find('<', from)) {
            from = at + 1;
            // Looked at a character at a time: a comparison of four would cost a call per tag.
            if (at + 3 < n && m_html[at + 1] == '!' && m_html[at + 2] == '-' && m_html[at + 3] == '-') {
                size_t close = m_html.find("-->", at + 4);
                if (close == std::string_view::npos)
                    return std::nullopt;
                from = close + 3;
                continue;
            }
            char c = at + 1 < n ? m_html[at + 1] : '\0';
            bool isEnd = c == '/';
            size_t nameStart = at + (isEnd ? 2 : 1);
            if (c == '!' || c == '?' || (isEnd && nameStart < n && !isAsciiLetter(m_html[nameStart]))) {
                size_t close = m_html.find('>', at + 2);
                if (close == std::string_view::npos)
                    return std::nullopt;
                from = close + 1;
                continue;
            }
            if (nameStart >= n || !isAsciiLetter(m_html[nameStart]))
                continue;
            Tag tag;
            tag.isEnd = isEnd;
            size_t nameEnd = nameStart;
            for (; nameEnd < n && !kEndsName[static_cast<unsigned char>(m_html[nameEnd])]; ++nameEnd)
                if (const size_t i = nameEnd - nameStart; i < sizeof tag.lower) {
                    const char c = m_html[nameEnd];
                    tag.lower[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
                }
            tag.written = m_html.substr(nameStart, nameEnd - nameStart);
            if (tag.written.size() < sizeof tag.lower)
                tag.lowerLength = tag.written.size();
            if (!skipAttributes(nameEnd, tag))
                return std::nullopt;
            return std::pair{at, tag};
        }
        return std::nullopt;
    }

    // Where the end tag of the raw-text element `name` starts, at or after `from`.
    size_t rawTextEnd(size_t from, std::string_view name) const
    {
        for (size_t at = m_html.find("</", from); at != std::string_view::npos;
             at = m_html.find("</", at + 2)) {
            size_t after = at + 2 + name.size();
            if (Foundation::asciiCaseInsensitiveEqual(m_html.substr(at + 2, name.size()), name) &&
                (after >= m_html.size() || isSpace(m_html[after]) || m_html[after] == '/' ||
                 m_html[after] == '>'))
                return at;
        }
        return m_html.size();
    }

private:
    // Attributes as the tokenizer reads them: a quoted value may hold '>'.
    bool skipAttributes(size_t at, Tag& tag) const
    {
        size_t n = m_html.size();
        while (at < n) {
            char c = m_html[at];
            if (isSpace(c)) {
                ++at;
            } else if (c == '>') {
                tag.end = at + 1;
                return true;
            } else if (c == '/') {
                if (at + 1 < n && m_html[at + 1] == '>') {
                    tag.selfClosing = true;
                    tag.end = at + 2;
                    return true;
                }
                ++at;
            } else {
                ++at; // an attribute name may start with '='
                while (at < n && !isSpace(m_html[at]) && m_html[at] != '/' && m_html[at] != '>' &&
                       m_html[at] != '=')
                    ++at;
                while (at < n && isSpace(m_html[at]))
                    ++at;
                if (at >= n || m_html[at] != '=')
                    continue;
                ++at;
                while (at < n && isSpace(m_html[at]))
                    ++at;
                if (at < n && (m_html[at] == '"' || m_html[at] == '\'')) {
                    size_t close = m_html.find(m_html[at], at + 1);
                    if (close == std::string_view::npos)
                        return false;
                    at = close + 1;
                } else {
                    while (at < n && !isSpace(m_html[at]) && m_html[at] != '>')
                        ++at;
                }
            }
        }
        return false;
    }

    std::string_view m_html;
};

} // namespace

std::optional<std::string> limitHtmlNesting(std::string_view html, size_t maximumDepth,
                                            std::vector<RawTextElement>* rawText)
{
    TagScanner scanner(html);
    std::vector<Open> open;
    size_t foreign = 0;                              // svg and math elements among the open ones
    std::unordered_map<std::string, size_t> dropped; // by name in lower case
    std::vector<std::pair<size_t, size_t>> cuts;

    auto close = [&](size_t index) {
        foreign -= size_t(std::count_if(open.begin() + std::ptrdiff_t(index), open.end(),
                                        [](const Open& element) { return element.foreign; }));
    };

    size_t from = 0;
    while (auto found = scanner.next(from)) {
        auto& [start, tag] = *found;
        from = tag.end;
        const std::string_view name = tag.name();
        if (tag.isEnd) {
            if (!dropped.empty())
                if (auto it = dropped.find(Foundation::asciiLowercase(tag.written));
                    it != dropped.end() && it->second > 0) {
                    --it->second;
                    cuts.emplace_back(start, tag.end);
                    continue;
                }
            const Tag& ending = tag;
            auto it = std::find_if(open.rbegin(), open.rend(),
                                   [&ending](const Open& element) { return element.isEndedBy(ending); });
            if (it == open.rend())
                continue;
            size_t index = size_t(open.rend() - it) - 1;
            if (isFormatting(name)) {
                open.erase(open.begin() + std::ptrdiff_t(index));
            } else {
                close(index);
                open.erase(open.begin() + std::ptrdiff_t(index), open.end());
            }
            continue;
        }
        if (name == "plaintext")
            break;
        if (foreign == 0 && holdsRawText(name)) {
            from = scanner.rawTextEnd(tag.end, name);
            if (rawText && (name == "style" || name == "script") && from > tag.end && from < html.size())
                rawText->push_back({start, tag.end, from, name == "script"});
            continue;
        }
        if (isVoidElement(name) || closesItself(name) ||
            (tag.selfClosing && (foreign > 0 || isForeignRoot(name))))
            continue;
        if (open.size() >= maximumDepth) {
            ++dropped[Foundation::asciiLowercase(tag.written)];
            cuts.emplace_back(start, tag.end);
            continue;
        }
        if (isForeignRoot(name))
            ++foreign;
        open.emplace_back(tag, isForeignRoot(name));
    }
    if (cuts.empty())
        return std::nullopt;
    std::string kept;
    kept.reserve(html.size());
    size_t at = 0;
    for (auto [start, end] : cuts) {
        kept.append(html.substr(at, start - at));
        at = end;
    }
    kept.append(html.substr(at));
    return kept;
}

namespace {

// Whether the tokenizer hands `text` on as it is: it turns CR and CR LF into LF, and NUL, broken
// UTF-8, control characters and non-characters into U+FFFD.
bool keptByTokenizer(std::string_view text)
{
    if (!Foundation::isValidUTF8(text))
        return false;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f') || byte == 0x7F)
                return false;
            ++at;
            continue;
        }
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2; // well formed, as checked
        char32_t point = byte & (0x7F >> length);
        for (size_t i = 1; i < length; ++i)
            point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        if (point <= 0x9F || (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE)
            return false;
        at += length;
    }
    return true;
}

} // namespace

std::optional<RawTextSetAside> setAsideRawText(std::string_view html,
                                               const std::vector<RawTextElement>& elements)
{
    // Only text the tokenizer would hand on as it is, and in a script no "<!--", which could
    // move the script's end.
    std::vector<const RawTextElement*> taken;
    size_t bytes = 0;
    for (const RawTextElement& element : elements) {
        const std::string_view content = html.substr(element.tagEnd, element.end - element.tagEnd);
        if ((element.script && content.find("<!--") != std::string_view::npos) || !keptByTokenizer(content))
            continue;
        taken.push_back(&element);
        bytes += content.size();
    }
    // The parse then looks through its whole tree for the elements: worth it where their text is
    // a good part of the page (a creative's sheet and scripts), not for a few scripts in a long
    // document.
    constexpr size_t LongMarkup = 64u << 10;
    if (taken.empty() || (html.size() > LongMarkup && bytes < html.size() / 8))
        return std::nullopt;
    RawTextSetAside result;
    result.text.reserve(html.size() - bytes);
    size_t copied = 0; // of `html`, into the text
    for (const RawTextElement* element : taken) {
        result.text.append(html.substr(copied, element->tagEnd - copied));
        const size_t tagEnd = result.text.size();
        result.contents.push_back({tagEnd - (element->tagEnd - element->tagStart), tagEnd,
                                   html.substr(element->tagEnd, element->end - element->tagEnd),
                                   element->script});
        copied = element->end;
    }
    result.text.append(html.substr(copied));
    return result;
}

} // namespace WebKit::detail
