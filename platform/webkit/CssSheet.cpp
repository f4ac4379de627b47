#include "platform/webkit/detail/CssSheet.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Node.h"

#include <cstdio>

namespace WebKit::detail {

namespace {

using Type = CssToken::Type;

// The tokens of a sheet with, for each opening bracket or function, where its block closes
// (one pass with a stack of its own; an unclosed block closes at the end).
class TokenList {
public:
    explicit TokenList(std::string text) : m_text(std::move(text)), m_tokens(tokenizeCss(m_text))
    {
        m_close.assign(m_tokens.size(), 0);
        std::vector<std::pair<size_t, Type>> open;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            Type type = m_tokens[i].type;
            if (type == Type::LeftCurly || type == Type::LeftSquare || type == Type::LeftParen ||
                type == Type::Function) {
                Type closer = type == Type::LeftCurly    ? Type::RightCurly
                              : type == Type::LeftSquare ? Type::RightSquare
                                                         : Type::RightParen;
                open.emplace_back(i, closer);
            } else if (!open.empty() && open.back().second == type) {
                m_close[open.back().first] = i;
                open.pop_back();
            }
        }
        for (auto [index, closer] : open)
            m_close[index] = m_tokens.size();
    }

    size_t size() const { return m_tokens.size(); }
    const CssToken& operator[](size_t i) const { return m_tokens[i]; }
    // The index after the component value that starts at `i`.
    size_t after(size_t i) const
    {
        Type type = m_tokens[i].type;
        if (type == Type::LeftCurly || type == Type::LeftSquare || type == Type::LeftParen ||
            type == Type::Function)
            return std::min(m_close[i] + 1, m_tokens.size());
        return i + 1;
    }
    // Where the block opened at `i` closes (its closing token, or the end).
    size_t closeOf(size_t i) const { return m_close[i]; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::vector<CssToken> m_tokens;
    std::vector<size_t> m_close;
};

// The selector text of a prelude, comments left out.
std::string sourceOf(const TokenList& tokens, size_t begin, size_t end)
{
    std::string text;
    for (size_t i = begin; i < end; ++i)
        text +=
            tokens[i].is(Type::Whitespace)
                ? std::string_view(" ")
                : std::string_view(tokens.text()).substr(tokens[i].begin, tokens[i].end - tokens[i].begin);
    return text;
}

void trimWhitespace(const TokenList& tokens, size_t& begin, size_t& end)
{
    while (begin < end && tokens[begin].is(Type::Whitespace))
        ++begin;
    while (end > begin && tokens[end - 1].is(Type::Whitespace))
        --end;
}

std::optional<CssDeclaration> readDeclaration(const TokenList& tokens, size_t begin, size_t end)
{
    CssDeclaration declaration;
    declaration.property = Foundation::asciiLowercase(tokens[begin].value);
    size_t i = begin + 1;
    while (i < end && tokens[i].is(Type::Whitespace))
        ++i;
    if (i >= end || !tokens[i].is(Type::Colon))
        return std::nullopt;
    ++i;
    trimWhitespace(tokens, i, end);
    // "! important" at the end, whitespace allowed around the "!".
    size_t last = end;
    if (last > i && tokens[last - 1].is(Type::Ident) &&
        Foundation::asciiLowercase(tokens[last - 1].value) == "important") {
        size_t bang = last - 1;
        while (bang > i && tokens[bang - 1].is(Type::Whitespace))
            --bang;
        if (bang > i && tokens[bang - 1].isDelim('!')) {
            declaration.important = true;
            end = bang - 1;
            trimWhitespace(tokens, i, end);
        }
    }
    for (; i < end; ++i)
        declaration.value.push_back(tokens[i]);
    if (declaration.value.empty())
        return std::nullopt;
    return declaration;
}

// The declarations of a block's tokens [begin, end).
std::vector<CssDeclaration> readDeclarations(const TokenList& tokens, size_t begin, size_t end)
{
    std::vector<CssDeclaration> declarations;
    size_t i = begin;
    while (i < end) {
        const CssToken& token = tokens[i];
        if (token.is(Type::Whitespace) || token.is(Type::Semicolon)) {
            ++i;
            continue;
        }
        size_t stop = i;
        while (stop < end && !tokens[stop].is(Type::Semicolon) &&
               !(token.is(Type::AtKeyword) && tokens[stop].is(Type::LeftCurly)))
            stop = tokens.after(stop);
        stop = std::min(stop, end);
        if (token.is(Type::Ident))
            if (auto declaration = readDeclaration(tokens, i, stop))
                declarations.push_back(std::move(*declaration));
        // An at-rule ends at its block; anything else that is not a declaration is dropped
        // up to the next semicolon.
        i = token.is(Type::AtKeyword) && stop < end ? tokens.after(stop) : stop;
    }
    return declarations;
}

std::optional<double> pixelsOf(const CssToken& token)
{
    if (token.is(Type::Number) && token.number == 0)
        return 0.0;
    if (!token.is(Type::Dimension))
        return std::nullopt;
    std::string unit = Foundation::asciiLowercase(token.unit);
    if (unit == "px")
        return token.number;
    if (unit == "em" || unit == "rem")
        return token.number * 16;
    return std::nullopt;
}

// A number as CSS writes it back: as short as it reads the same, at most six digits.
std::string cssNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A resolution in dots per CSS pixel: "2dppx", "2x", "192dpi", "75.6dpcm".
std::optional<double> resolutionOf(const CssToken& token)
{
    if (!token.is(Type::Dimension))
        return std::nullopt;
    std::string unit = Foundation::asciiLowercase(token.unit);
    if (unit == "dppx" || unit == "x")
        return token.number;
    if (unit == "dpi")
        return token.number / 96;
    if (unit == "dpcm")
        return token.number * 2.54 / 96;
    return std::nullopt;
}

// One query of a media list, tokens [begin, end) without the commas.
MediaQuery readMediaQuery(const TokenList& tokens, size_t begin, size_t end)
{
    MediaQuery query;
    bool sawType = false;
    bool awaitingFeature = false; // an "and" that no feature followed yet
    for (size_t i = begin; i < end; i = tokens.after(i)) {
        const CssToken& token = tokens[i];
        if (token.is(Type::Whitespace))
            continue;
        if (token.is(Type::Ident)) {
            std::string word = Foundation::asciiLowercase(token.value);
            if (word == "not" && !sawType)
                query.negated = true;
            else if (word == "only" && !sawType)
                query.only = true;
            else if (word == "and")
                awaitingFeature = true;
            else if (!sawType) {
                sawType = true;
                query.type = word;
                query.typeMatches = word == "all" || word == "screen";
            } else {
                query.typeMatches = query.readable = false;
            }
            continue;
        }
        if (!token.is(Type::LeftParen)) {
            query.typeMatches = query.readable = false; // not a query CSS can read: it never matches
            continue;
        }
        size_t j = i + 1, close = tokens.closeOf(i);
        trimWhitespace(tokens, j, close);
        MediaQuery::Feature feature;
        if (j >= close || !tokens[j].is(Type::Ident)) {
            feature.understood = false;
        } else {
            feature.name = Foundation::asciiLowercase(tokens[j].value);
            size_t k = j + 1;
            while (k < close && tokens[k].is(Type::Whitespace))
                ++k;
            if (k < close && tokens[k].is(Type::Colon)) {
                ++k;
                trimWhitespace(tokens, k, close);
                if (k + 1 != close) {
                    feature.understood = false;
                } else if (tokens[k].is(Type::Ident)) {
                    feature.keyword = feature.value = Foundation::asciiLowercase(tokens[k].value);
                } else {
                    const CssToken& value = tokens[k];
                    feature.pixels = pixelsOf(value);
                    if (value.is(Type::Number))
                        feature.ratio = value.number;
                    else if (auto resolution = resolutionOf(value))
                        feature.ratio = resolution;
                    if (value.is(Type::Number) || value.is(Type::Dimension))
                        feature.value =
                            cssNumber(value.number) +
                            (value.is(Type::Dimension) ? Foundation::asciiLowercase(value.unit) : "");
                    else
                        feature.understood = false;
                }
            } else if (k != close) {
                feature.understood = false; // a range form this reader does not know
            }
        }
        query.features.push_back(std::move(feature));
        awaitingFeature = false;
    }
    if (awaitingFeature)
        query.typeMatches = query.readable = false;
    return query;
}

std::vector<MediaQuery> readMediaList(const TokenList& tokens, size_t begin, size_t end)
{
    std::vector<MediaQuery> queries;
    size_t start = begin;
    for (size_t i = begin; i <= end; i = i < end ? tokens.after(i) : end + 1) {
        if (i == end || tokens[i].is(Type::Comma)) {
            queries.push_back(readMediaQuery(tokens, start, std::min(i, end)));
            start = i + 1;
        }
    }
    return queries;
}

// A feature's name without its "min-" or "max-" (after a "-webkit-" prefix for the pixel ratio),
// and how it compares: 1 at least, -1 at most, 0 equal.
std::pair<std::string_view, int> featureComparison(std::string_view name)
{
    std::string_view prefix = name.starts_with("-webkit-") ? "-webkit-" : "";
    name.remove_prefix(prefix.size());
    int compare = 0;
    if (name.starts_with("min-") || name.starts_with("max-")) {
        compare = name[1] == 'i' ? 1 : -1;
        name.remove_prefix(4);
    }
    if (!prefix.empty() && name != "device-pixel-ratio")
        return {"", 0}; // no other feature is known by the prefixed name
    if (prefix.empty() && name == "device-pixel-ratio")
        return {"", 0}; // only the prefixed name, as the platform's browser knows it
    return {name, compare};
}

// Whether the feature is one a view has, with a value of its kind.
bool featureKnown(const MediaQuery::Feature& feature)
{
    if (!feature.understood)
        return false;
    auto [name, compare] = featureComparison(feature.name);
    if (name == "orientation")
        return compare == 0 && (feature.keyword == "portrait" || feature.keyword == "landscape");
    bool sized = name == "width" || name == "height" || name == "device-width" || name == "device-height";
    bool ratio = name == "device-pixel-ratio" || name == "resolution";
    if (!sized && !ratio)
        return false;
    if (feature.value.empty())
        return compare == 0; // "(width)" alone
    if (sized)
        return feature.pixels.has_value();
    if (name == "resolution")
        return feature.ratio && !feature.pixels &&
               feature.value.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    return feature.ratio && feature.value.find_first_not_of("0123456789.-+e") == std::string::npos;
}

bool featureMatches(const MediaQuery::Feature& feature, const MediaFacts& facts)
{
    if (!featureKnown(feature))
        return false;
    auto [name, compare] = featureComparison(feature.name);
    if (name == "orientation")
        return feature.keyword == (facts.height >= facts.width ? "portrait" : "landscape");
    double actual = name == "width"           ? facts.width
                    : name == "height"        ? facts.height
                    : name == "device-width"  ? facts.deviceWidth
                    : name == "device-height" ? facts.deviceHeight
                                              : facts.pixelRatio;
    if (feature.value.empty())
        return actual > 0; // "(width)" alone
    bool sized = name == "width" || name == "height" || name == "device-width" || name == "device-height";
    double wanted = sized ? *feature.pixels : *feature.ratio;
    return compare > 0 ? actual >= wanted : compare < 0 ? actual <= wanted : actual == wanted;
}

// The selectors of a keyframe: "from", "to" and percentages, between commas; nothing when one
// is none of these.
std::optional<std::vector<double>> keyframeOffsets(const TokenList& tokens, size_t begin, size_t end)
{
    std::vector<double> offsets;
    bool wanted = true;
    for (size_t i = begin; i < end; ++i) {
        const CssToken& token = tokens[i];
        if (token.is(Type::Whitespace))
            continue;
        if (token.is(Type::Comma) && !wanted) {
            wanted = true;
            continue;
        }
        if (!wanted)
            return std::nullopt;
        std::string word = token.is(Type::Ident) ? Foundation::asciiLowercase(token.value) : "";
        if (word == "from" || word == "to")
            offsets.push_back(word == "from" ? 0 : 1);
        else if (token.is(Type::Percentage) && token.number >= 0 && token.number <= 100)
            offsets.push_back(token.number / 100);
        else
            return std::nullopt;
        wanted = false;
    }
    if (wanted)
        return std::nullopt;
    return offsets;
}

// The keyframes of a @keyframes block [begin, end): a keyframe whose selector cannot be read is
// dropped, and so are !important declarations (keyframes take none).
std::vector<CssKeyframe> readKeyframes(const TokenList& tokens, size_t begin, size_t end)
{
    std::vector<CssKeyframe> keyframes;
    size_t i = begin;
    while (i < end) {
        size_t open = i;
        while (open < end && !tokens[open].is(Type::LeftCurly))
            open = tokens.after(open);
        if (open >= end)
            break;
        size_t close = std::min(tokens.closeOf(open), end);
        if (auto offsets = keyframeOffsets(tokens, i, open)) {
            std::vector<CssDeclaration> declarations = readDeclarations(tokens, open + 1, close);
            std::erase_if(declarations, [](const CssDeclaration& d) { return d.important; });
            std::vector<CssLonghand> longhands = longhandsOf(declarations);
            for (double offset : *offsets)
                keyframes.push_back({offset, longhands});
        }
        i = close + 1;
    }
    return keyframes;
}

bool queryMatches(const MediaQuery& query, const MediaFacts& facts)
{
    bool matches = query.typeMatches;
    for (const auto& feature : query.features)
        matches = matches && featureMatches(feature, facts);
    return query.negated ? !matches : matches;
}

} // namespace

CssSheet parseCssSheet(std::string_view source)
{
    TokenList tokens(preprocessCss(source));
    CssSheet sheet;
    struct Frame {
        size_t end;
        int media;
    };
    std::vector<Frame> frames{{tokens.size(), -1}};
    bool importsAllowed = true;
    size_t i = 0;
    while (!frames.empty()) {
        Frame frame = frames.back();
        if (i >= frame.end) {
            frames.pop_back();
            i = frame.end + 1; // past the block's "}"
            continue;
        }
        const CssToken& token = tokens[i];
        if (token.is(Type::Whitespace) || token.is(Type::CDO) || token.is(Type::CDC)) {
            ++i;
            continue;
        }
        // The prelude runs to a ";" (an at-rule's only) or to the "{" of the rule's block.
        bool atRule = token.is(Type::AtKeyword);
        size_t j = i;
        while (j < frame.end && !tokens[j].is(Type::LeftCurly) && !(atRule && tokens[j].is(Type::Semicolon)))
            j = tokens.after(j);
        j = std::min(j, frame.end);
        if (atRule) {
            std::string name = Foundation::asciiLowercase(token.value);
            size_t preludeEnd = j;
            size_t begin = i + 1;
            trimWhitespace(tokens, begin, preludeEnd);
            bool block = j < frame.end && tokens[j].is(Type::LeftCurly);
            if (!block) {
                if (name == "import" && importsAllowed && begin < preludeEnd &&
                    (tokens[begin].is(Type::Url) || tokens[begin].is(Type::String) ||
                     (tokens[begin].is(Type::Function) &&
                      Foundation::asciiLowercase(tokens[begin].value) == "url"))) {
                    std::string url = tokens[begin].value;
                    if (tokens[begin].is(Type::Function)) {
                        url.clear();
                        for (size_t k = begin + 1; k < tokens.closeOf(begin); ++k)
                            if (tokens[k].is(Type::String))
                                url = tokens[k].value;
                    }
                    int media = frame.media;
                    size_t rest = tokens.after(begin);
                    trimWhitespace(tokens, rest, preludeEnd);
                    if (rest < preludeEnd) {
                        sheet.media.push_back({frame.media, readMediaList(tokens, rest, preludeEnd)});
                        media = int(sheet.media.size()) - 1;
                    }
                    sheet.imports.push_back({std::move(url), media});
                } else if (name != "charset") {
                    importsAllowed = false;
                }
                i = j + 1;
                continue;
            }
            importsAllowed = false;
            size_t close = tokens.closeOf(j);
            if (name == "media") {
                if (int(frames.size()) > kMaximumRuleNesting) {
                    sheet.warnings.push_back("CSS: rules nested deeper than " +
                                             std::to_string(kMaximumRuleNesting) + " levels were dropped");
                    i = tokens.after(j);
                    continue;
                }
                sheet.media.push_back({frame.media, readMediaList(tokens, begin, preludeEnd)});
                frames.push_back({std::min(close, frame.end), int(sheet.media.size()) - 1});
                i = j + 1;
                continue;
            }
            if ((name == "keyframes" || name == "-webkit-keyframes") && begin + 1 == preludeEnd &&
                (tokens[begin].is(Type::Ident) || tokens[begin].is(Type::String)))
                sheet.keyframes.push_back({tokens[begin].value, frame.media,
                                           readKeyframes(tokens, j + 1, std::min(close, frame.end))});
            i = tokens.after(j); // an at-rule this reader does not know: dropped whole
            continue;
        }
        importsAllowed = false;
        if (j >= frame.end) {
            i = frame.end; // a prelude without a block is dropped
            continue;
        }
        size_t close = std::min(tokens.closeOf(j), frame.end);
        size_t begin = i, end = j;
        trimWhitespace(tokens, begin, end);
        try {
            Selector selector = Selector::parse(sourceOf(tokens, begin, end));
            CssStyleRule rule{std::move(selector), readDeclarations(tokens, j + 1, close), frame.media, {}};
            rule.longhands = longhandsOf(rule.declarations);
            sheet.rules.push_back(std::move(rule));
        } catch (const DomError&) {
            // a selector CSS cannot read drops its rule
        }
        i = close + 1;
    }
    return sheet;
}

std::vector<CssDeclaration> parseCssDeclarations(std::string_view text)
{
    TokenList tokens(preprocessCss(text));
    return readDeclarations(tokens, 0, tokens.size());
}

std::vector<CssLonghand> longhandsOf(const std::vector<CssDeclaration>& declarations)
{
    std::vector<CssLonghand> longhands;
    for (const auto& declaration : declarations)
        if (auto expanded = expandCssDeclaration(declaration.property, declaration.value))
            for (auto& [property, value] : *expanded)
                longhands.push_back({property, std::move(value), declaration.important});
    return longhands;
}

bool mediaMatches(const CssSheet& sheet, int media, double width, double height)
{
    MediaFacts facts;
    facts.width = width;
    facts.height = height;
    while (media >= 0) {
        const MediaCondition& condition = sheet.media[size_t(media)];
        bool any = false;
        for (const auto& query : condition.queries)
            any = any || queryMatches(query, facts);
        if (!any)
            return false;
        media = condition.parent;
    }
    return true;
}

std::vector<MediaQuery> parseMediaQueryList(std::string_view text)
{
    TokenList tokens(preprocessCss(text));
    size_t begin = 0, end = tokens.size();
    trimWhitespace(tokens, begin, end);
    if (begin == end)
        return {};
    return readMediaList(tokens, begin, end);
}

bool mediaQueryListMatches(const std::vector<MediaQuery>& queries, const MediaFacts& facts)
{
    if (queries.empty())
        return true;
    for (const auto& query : queries)
        if (queryMatches(query, facts))
            return true;
    return false;
}

std::string serializeMediaQueryList(const std::vector<MediaQuery>& queries)
{
    std::string text;
    for (const auto& query : queries) {
        if (!text.empty())
            text += ", ";
        bool readable = query.readable && (!query.type.empty() || !query.features.empty());
        for (const auto& feature : query.features)
            readable = readable && feature.understood;
        if (!readable) {
            text += "not all";
            continue;
        }
        std::string written = query.negated ? "not " : query.only ? "only " : "";
        if (!query.type.empty() &&
            !(query.type == "all" && !query.negated && !query.only && !query.features.empty()))
            written += query.type;
        for (const auto& feature : query.features) {
            if (!written.empty() && written.back() != ' ')
                written += " and ";
            written += "(" + feature.name + (feature.value.empty() ? "" : ": " + feature.value) + ")";
        }
        text += written;
    }
    return text;
}

} // namespace WebKit::detail
