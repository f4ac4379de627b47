// A style sheet read into the rules the cascade uses: style rules (a selector list and its
// declarations, each possibly `!important`), the `@media` conditions they stand under, the
// sheets `@import` asks for and the `@keyframes` animations name. Reading recovers from errors as CSS does:
// an unknown at-rule or a rule whose selector cannot be read drops that rule, a bad declaration drops only
// itself, and the reader never recurses per level of nesting (rules nested deeper than a few dozen levels are
// dropped with a warning). A style attribute is a declaration list read the same way.
//
//     CssSheet sheet = parseCssSheet("@media (orientation: portrait) { #x { width: 50% } }");
#pragma once

#include "platform/webkit/Selector.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssTokenizer.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace WebKit::detail {

struct CssDeclaration {
    std::string property;        // in lower case
    std::vector<CssToken> value; // without the whitespace around it and without "!important"
    bool important = false;
};

// One media query: `[not|only] type [and (feature: value)]*`, or features alone.
struct MediaQuery {
    struct Feature {
        std::string name; // "width", "min-height", "orientation", … in lower case
        std::optional<double> pixels;
        std::optional<double> ratio; // a pixel ratio (a plain number), or a resolution in dppx
        std::string keyword;         // for orientation
        std::string value;           // the value as it is written back ("300px"), empty for none
        bool understood = true;
    };
    bool negated = false;
    bool only = false;
    bool typeMatches = true; // "all", "screen" or none; other types never match
    bool readable = true;    // false: tokens no query has, so it never matches ("not all")
    std::string type;        // in lower case, empty for none
    std::vector<Feature> features;
};

// What media queries are tested against: the view's size, and the screen's size and pixel ratio
// (not a number where unknown: what tests them then never matches).
struct MediaFacts {
    double width = 0;
    double height = 0;
    double deviceWidth = std::numeric_limits<double>::quiet_NaN();
    double deviceHeight = std::numeric_limits<double>::quiet_NaN();
    double pixelRatio = std::numeric_limits<double>::quiet_NaN();
};

// A media condition a rule stands under: any of its queries, and the enclosing condition's.
struct MediaCondition {
    int parent = -1;
    std::vector<MediaQuery> queries;
};

// One property a declaration sets (a shorthand sets several).
struct CssLonghand {
    CssProperty property;
    CssValue value;
    bool important;
};

struct CssStyleRule {
    Selector selector;
    std::vector<CssDeclaration> declarations;
    int media = -1; // index into CssSheet::media, -1 for none
    // The declarations as the longhands they set, valid ones only: what the cascade reads, made
    // once with the sheet.
    std::vector<CssLonghand> longhands;
};

// The longhands of declarations, in their order; invalid ones and unknown properties left out.
std::vector<CssLonghand> longhandsOf(const std::vector<CssDeclaration>& declarations);

// One keyframe of a @keyframes rule: where it stands in the animation (0 to 1) and the
// longhands it gives there, its animation-timing-function among them (the easing from it to
// the next keyframe).
struct CssKeyframe {
    double offset = 0;
    std::vector<CssLonghand> longhands;
};

// @keyframes NAME { … } (or @-webkit-keyframes): its keyframes in the order written.
struct CssKeyframesRule {
    std::string name;
    int media = -1;
    std::vector<CssKeyframe> keyframes;
};

struct CssImport {
    std::string url;
    int media = -1;
};

struct CssSheet {
    std::vector<CssImport> imports;
    std::vector<CssStyleRule> rules;
    std::vector<CssKeyframesRule> keyframes;
    std::vector<MediaCondition> media;
    std::vector<std::string> warnings; // for the console: what was cut
};

// Rules deeper than this inside @media blocks are dropped.
inline constexpr int kMaximumRuleNesting = 32;

CssSheet parseCssSheet(std::string_view text);
std::vector<CssDeclaration> parseCssDeclarations(std::string_view text);

// Whether a media condition holds for a view of this size.
bool mediaMatches(const CssSheet& sheet, int media, double width, double height);

// A media query list as matchMedia reads it (the empty text is one that matches everything), whether
// it holds, and its text as browsers write it back: lower case, "(feature: value)", and "not all"
// for a query that cannot be read or asks for a feature no view has.
std::vector<MediaQuery> parseMediaQueryList(std::string_view text);
bool mediaQueryListMatches(const std::vector<MediaQuery>& queries, const MediaFacts& facts);
std::string serializeMediaQueryList(const std::vector<MediaQuery>& queries);

} // namespace WebKit::detail
