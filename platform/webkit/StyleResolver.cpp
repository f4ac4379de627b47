#include "platform/webkit/detail/StyleResolver.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace WebKit::detail {

namespace {

// The built-in style, as a browser's for the elements the layout knows: which elements are
// blocks and which take no room, the margins and paddings that change how a page reads (lists
// nested in lists have none above and below), list markers, headings, rules, smaller and
// larger text, bold, italics and links.
constexpr std::string_view kUserAgentSheet = R"css(
html, address, article, aside, blockquote, body, center, dd, details, dialog, div, dl, dt,
fieldset, figcaption, figure, footer, form, h1, h2, h3, h4, h5, h6, header, hr, legend, main,
menu, nav, ol, p, pre, section, summary, ul {
    display: block
}
table { display: table; border-spacing: 2px; border-collapse: separate; box-sizing: border-box }
thead { display: table-header-group; vertical-align: middle }
tbody { display: table-row-group; vertical-align: middle }
tfoot { display: table-footer-group; vertical-align: middle }
tr { display: table-row; vertical-align: inherit }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
th { font-weight: bold; text-align: center }
caption { display: table-caption; text-align: center }
col { display: table-column }
colgroup { display: table-column-group }
li { display: list-item }
area, base, datalist, head, link, meta, noembed, noframes, noscript, param, rp, script, style,
template, title, [hidden] { display: none }
body { margin: 8px }
p, ul, ol, menu, dl, blockquote, figure { margin-top: 1em; margin-bottom: 1em }
blockquote, figure { margin-left: 40px; margin-right: 40px }
ul, ol, menu { padding-left: 40px }
dd { margin-left: 40px }
dl dl, dl menu, dl ol, dl ul, menu dl, menu menu, menu ol, menu ul, ol dl, ol menu, ol ol, ol ul,
ul dl, ul menu, ul ol, ul ul { margin-top: 0; margin-bottom: 0 }
ol { list-style-type: decimal }
menu ul, ol ul, ul ul { list-style-type: circle }
menu menu ul, menu ol ul, menu ul ul, ol menu ul, ol ol ul, ol ul ul, ul menu ul, ul ol ul,
ul ul ul { list-style-type: square }
hr { color: gray; border-style: inset; border-width: 1px; margin: 0.5em auto; overflow: hidden }
small, sub, sup { font-size: smaller }
big { font-size: larger }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em }
h4 { margin-top: 1.33em; margin-bottom: 1.33em }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold }
i, em, cite, var, dfn, address { font-style: italic }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
center { text-align: center }
pre, code, kbd, samp, tt { font-family: monospace }
pre { white-space: pre; margin-top: 1em; margin-bottom: 1em }
a[href] { color: #0000ee; text-decoration: underline }
)css";

int levelOf(bool author, bool important)
{
    // built-in, author, author !important, built-in !important
    return author ? (important ? 2 : 1) : (important ? 3 : 0);
}

constexpr unsigned kInlineSpecificity = ~0u;

bool declaresInherited(const CssPropertySet& declared)
{
    static const CssPropertySet s_inherited = [] {
        CssPropertySet set;
        for (size_t i = 0; i < kCssPropertyCount; ++i)
            if (isInheritedCssProperty(CssProperty(i)))
                set.add(CssProperty(i));
        return set;
    }();
    for (size_t word = 0; word * 64 < kCssPropertyCount; ++word)
        if (declared.word(word) & s_inherited.word(word))
            return true;
    return false;
}

} // namespace

StyleResolver::StyleResolver(CoreGraphics::Size viewport) : m_viewport(viewport) {}

const CssSheet& StyleResolver::userAgentSheet()
{
    static const CssSheet sheet = parseCssSheet(kUserAgentSheet);
    return sheet;
}

void StyleResolver::addSheet(std::shared_ptr<const CssSheet> sheet)
{
    m_sheets.push_back(std::move(sheet));
    m_ruleSet.reset();
}

const StyleResolver::RuleSet& StyleResolver::rules() const
{
    if (!m_ruleSet)
        m_ruleSet = ruleSetFor(m_viewport, m_sheets);
    return *m_ruleSet;
}

std::shared_ptr<const StyleResolver::RuleSet>
StyleResolver::ruleSetFor(CoreGraphics::Size viewport,
                          const std::vector<std::shared_ptr<const CssSheet>>& sheets)
{
    // The sets made last on this thread, the latest at the back. A set holds its sheets, so the
    // addresses compared cannot be another sheet's while it is kept; a set of a great many rules
    // (a hostile page's) is not kept, so a page let go leaves little behind.
    constexpr size_t kKept = 4;
    constexpr size_t kKeptRules = 4096;
    thread_local std::vector<std::shared_ptr<const RuleSet>> recent;
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if ((*it)->viewport.width == viewport.width && (*it)->viewport.height == viewport.height &&
            (*it)->sheets == sheets) {
            std::rotate(it, it + 1, recent.end());
            return recent.back();
        }
    auto made = std::make_shared<RuleSet>();
    made->viewport = viewport;
    made->sheets = sheets;
    made->add(userAgentSheet(), false);
    for (const auto& sheet : sheets)
        made->add(*sheet, true);
    if (made->rules.size() > kKeptRules)
        return made;
    if (recent.size() == kKept)
        recent.erase(recent.begin());
    recent.push_back(made);
    return made;
}

void StyleResolver::RuleSet::add(const CssSheet& sheet, bool author)
{
    for (const auto& keyframe : sheet.keyframes)
        if (mediaMatches(sheet, keyframe.media, viewport.width, viewport.height))
            keyframes[keyframe.name] = &keyframe;
    for (const auto& rule : sheet.rules) {
        if (!mediaMatches(sheet, rule.media, viewport.width, viewport.height))
            continue;
        if (rule.longhands.empty())
            continue;
        for (const auto& complex : rule.selector.list()) {
            auto index = unsigned(rules.size());
            AncestorBits ancestors{};
            bool asksAncestors = false;
            for (size_t c = 0; c + 1 < complex.compounds.size(); ++c)
                for (const auto& simple : complex.compounds[c]) {
                    using K = Selector::Simple::Kind;
                    if (simple.kind == K::Id || simple.kind == K::Class || simple.kind == K::Type) {
                        addAncestorToken(ancestors, char(simple.kind), simple.name);
                        asksAncestors = true;
                    }
                }
            bool inheritsUninherited = std::ranges::any_of(rule.longhands, [](const CssLonghand& longhand) {
                return longhand.value.kind == CssValue::Kind::Inherit &&
                       !isInheritedCssProperty(longhand.property);
            });
            // Filed under the most telling simple selector of the rightmost compound.
            const Selector::Simple* key = nullptr;
            for (const auto& simple : complex.compounds.back()) {
                using K = Selector::Simple::Kind;
                if (simple.kind == K::Id || (simple.kind == K::Class && (!key || key->kind != K::Id)) ||
                    (simple.kind == K::Type && !key))
                    key = &simple;
            }
            // A selector of that one simple selector alone (`div`, `.title`) matches every
            // element it is looked up for, and `*` every element.
            const bool byKeyAlone =
                complex.compounds.size() == 1 && complex.compounds[0].size() == (key ? 1u : 0u);
            rules.push_back({&complex, Selector::specificity(complex), index + 1, author, &rule.longhands,
                             ancestors, asksAncestors, complex.pseudoElement, inheritsUninherited,
                             byKeyAlone});
            if (!key)
                universal.push_back(index);
            else if (key->kind == Selector::Simple::Kind::Id)
                byId[key->name].push_back(index);
            else if (key->kind == Selector::Simple::Kind::Class)
                byClass[key->name].push_back(index);
            else
                byTag[key->name].push_back(index);
        }
    }
}

void StyleResolver::addAncestorToken(AncestorBits& bits, char kind, std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ull ^ uint8_t(kind);
    for (char c : text)
        hash = (hash ^ uint8_t(c)) * 0x100000001b3ull;
    hash ^= hash >> 29;
    // Two bits of the 512 for each token.
    for (unsigned bit : {unsigned(hash) & 511u, unsigned(hash >> 32) & 511u})
        bits[bit / 64] |= uint64_t(1) << (bit % 64);
}

void StyleResolver::addTokensOf(AncestorBits& bits, const Element& element)
{
    // What the selector's compounds compare: the tag, the id attribute, and each name of the
    // class attribute between spaces (as Element::hasClass finds them).
    using K = Selector::Simple::Kind;
    addAncestorToken(bits, char(K::Type), element.tagName());
    if (const std::string* id = element.attributeValue("id"))
        addAncestorToken(bits, char(K::Id), *id);
    if (const std::string* classes = element.attributeValue("class")) {
        constexpr std::string_view spaces = " \t\r\n\f";
        std::string_view all = *classes;
        for (size_t start = all.find_first_not_of(spaces); start != std::string_view::npos;) {
            size_t end = std::min(all.find_first_of(spaces, start), all.size());
            addAncestorToken(bits, char(K::Class), all.substr(start, end - start));
            start = all.find_first_not_of(spaces, end);
        }
    }
}

StyleResolver::AncestorBits StyleResolver::Ancestors::of(const Element& element)
{
    // A long page's pass remembers some tens of thousands of elements at most (64 bytes each).
    if (m_inclusive.size() > 32768)
        m_inclusive.clear();
    // The ancestors not yet known, nearest first; then each made from its parent's.
    m_chain.clear();
    AncestorBits bits{};
    for (const Element* at = element.parentElement(); at; at = at->parentElement()) {
        auto known = m_inclusive.find(at);
        if (known != m_inclusive.end()) {
            bits = known->second;
            break;
        }
        m_chain.push_back(at);
    }
    for (size_t i = m_chain.size(); i-- > 0;) {
        addTokensOf(bits, *m_chain[i]);
        m_inclusive.emplace(m_chain[i], bits);
    }
    return bits;
}

bool StyleResolver::pastDeadline() const
{
    if (m_cut)
        return true;
    if (!m_deadline || ++m_matches % 256 != 0 || std::chrono::steady_clock::now() < *m_deadline)
        return false;
    m_cut = true;
    return true;
}

ComputedStyle StyleResolver::resolve(const Element& element, const ComputedStyle& parent) const
{
    ComputedStyle style;
    resolve(element, parent, style);
    return style;
}

// Each property's declaration ranked highest so far, where `declared` has its bit: a rank is
// (origin and importance, specificity, order), later in this order winning, and winning a tie.
class StyleResolver::Cascade {
public:
    void consider(const CssLonghand& d, bool author, unsigned specificity, unsigned order)
    {
        uint64_t level = uint64_t(levelOf(author, d.important)) << 32 | specificity;
        Winner& winner = m_winners[size_t(d.property)];
        if (!m_declared.has(d.property) || winner.level < level ||
            (winner.level == level && winner.order <= order)) {
            winner = {level, order, &d.value};
            m_declared.add(d.property);
        }
    }
    const CssPropertySet& declared() const { return m_declared; }
    const CssValue& winner(CssProperty property) const { return *m_winners[size_t(property)].value; }
    // The properties whose winning declaration is !important.
    CssPropertySet important() const
    {
        CssPropertySet set;
        m_declared.forEach([&](CssProperty property) {
            if (m_winners[size_t(property)].level >> 32 >= uint64_t(levelOf(true, true)))
                set.add(property);
        });
        return set;
    }
    // Rules style the element's ::before or ::after.
    void notePseudoElement(Selector::PseudoElement pseudo)
    {
        (pseudo == Selector::PseudoElement::Before ? m_before : m_after) = true;
    }
    bool hasBefore() const { return m_before; }
    bool hasAfter() const { return m_after; }
    // The rules whose declarations were considered, in the order they were (what decides the
    // winners); none once there were more than a style shares by.
    void noteRule(unsigned index)
    {
        if (m_ruleCount < m_rules.size())
            m_rules[m_ruleCount] = index;
        ++m_ruleCount;
    }
    std::optional<std::span<const unsigned>> rules() const
    {
        if (m_ruleCount > m_rules.size())
            return std::nullopt;
        return std::span<const unsigned>(m_rules.data(), m_ruleCount);
    }
    // Considers the declarations of the rules noted (all of them: none was past the count).
    void considerNoted(const std::vector<Rule>& rules)
    {
        for (size_t i = 0; i < m_ruleCount; ++i) {
            const Rule& rule = rules[m_rules[i]];
            for (const auto& longhand : *rule.longhands)
                consider(longhand, rule.author, rule.specificity, rule.order);
        }
    }

private:
    struct Winner {
        uint64_t level; // origin and importance above, specificity below
        unsigned order;
        const CssValue* value;
    };
    std::array<Winner, kCssPropertyCount> m_winners; // read only where declared
    CssPropertySet m_declared;
    bool m_before = false, m_after = false;
    std::array<unsigned, 64> m_rules; // read only up to the count
    size_t m_ruleCount = 0;
};

namespace {

// Calls `visit` with each name of a class attribute once: a class written twice would match
// its rules twice, so only its first time counts.
template <typename Visit> void forEachDistinctClass(std::string_view all, Visit&& visit)
{
    constexpr std::string_view spaces = " \t\r\n\f";
    size_t at = 0;
    while (at < all.size()) {
        size_t start = all.find_first_not_of(spaces, at);
        if (start == std::string_view::npos)
            break;
        size_t end = std::min(all.find_first_of(spaces, start), all.size());
        std::string_view name = all.substr(start, end - start);
        at = end;
        bool before = false;
        for (size_t seen = all.find(name); seen < start && !before; seen = all.find(name, seen + 1))
            before = (seen == 0 || spaces.find(all[seen - 1]) != std::string_view::npos) &&
                     (seen + name.size() == all.size() ||
                      spaces.find(all[seen + name.size()]) != std::string_view::npos);
        if (!before)
            visit(name);
    }
}

// A table, row group, row or cell (each of whose tags starts with a t, which most tags do not).
bool isTableElement(const Element& element)
{
    const std::string& tag = element.tagName();
    return !tag.empty() && tag[0] == 't' &&
           (tag == "table" || tag == "td" || tag == "th" || tag == "tr" || tag == "tbody" || tag == "thead" ||
            tag == "tfoot");
}

bool hasSizeAttributes(const Element& element)
{
    return element.hasTag("img") || element.hasTag("iframe") || element.hasTag("video") ||
           element.hasTag("embed") || element.hasTag("object") || element.hasTag("canvas") ||
           element.hasTag("svg") || element.hasTag("col") ||
           (isTableElement(element) && !element.hasTag("tbody") && !element.hasTag("thead") &&
            !element.hasTag("tfoot"));
}

// The table attributes old-fashioned creatives still write: cellspacing on the table, its
// cellpadding and border on its cells, border on the table, valign and align.
void addTableHints(const Element& element, std::vector<CssLonghand>& own)
{
    auto declare = [&](std::string_view name, const std::string& value) {
        if (auto longhands = expandCssDeclaration(name, tokenizeCss(preprocessCss(value))))
            for (auto& [property, longhand] : *longhands)
                own.push_back({property, std::move(longhand), false});
    };
    auto pixels = [](const std::string& text) {
        return std::to_string(std::max(0, Foundation::intValue(text))) + "px";
    };
    if (element.hasTag("table")) {
        if (const std::string* spacing = element.attributeValue("cellspacing"))
            declare("border-spacing", pixels(*spacing));
        if (const std::string* border = element.attributeValue("border"))
            declare("border", pixels(border->empty() ? "1" : *border) + " outset gray");
        if (const std::string* align = element.attributeValue("align");
            align && Foundation::asciiLowercase(*align) == "center") {
            declare("margin-left", "auto");
            declare("margin-right", "auto");
        }
    }
    if (element.hasTag("td") || element.hasTag("th")) {
        const Element* table = element.parentElement();
        while (table && !table->hasTag("table"))
            table = table->parentElement();
        if (const std::string* padding = table ? table->attributeValue("cellpadding") : nullptr)
            declare("padding", pixels(*padding));
        if (const std::string* border = table ? table->attributeValue("border") : nullptr;
            border && Foundation::intValue(border->empty() ? "1" : *border) > 0)
            declare("border", "1px inset gray");
    }
    if (element.hasTag("td") || element.hasTag("th") || element.hasTag("tr") || element.hasTag("tbody") ||
        element.hasTag("thead") || element.hasTag("tfoot")) {
        if (const std::string* valign = element.attributeValue("valign"))
            declare("vertical-align", Foundation::asciiLowercase(*valign));
        if (const std::string* align = element.attributeValue("align"))
            declare("text-align", Foundation::asciiLowercase(*align));
    }
}

// The size attributes of pictures and frames: "320", "320px" or "50%", a bare number counting
// pixels.
void addSizeHints(const Element& element, std::vector<CssLonghand>& own)
{
    for (auto [attribute, property] :
         {std::pair{"width", CssProperty::Width}, {"height", CssProperty::Height}})
        if (const std::string* text = element.attributeValue(attribute)) {
            auto tokens = tokenizeCss(preprocessCss(Foundation::trim(*text)));
            if (tokens.size() == 1 && tokens[0].is(CssToken::Type::Number)) {
                tokens[0].type = CssToken::Type::Dimension;
                tokens[0].unit = "px";
            }
            if (auto longhands = expandCssDeclaration(cssPropertyName(property), tokens))
                own.push_back({property, longhands->front().second, false});
        }
}

// Whether the element has an attribute a hint is read from (most have a class or an id at
// most); a cell's hints are also read from its table's.
bool mayHaveHints(const Element& element)
{
    if (element.hasTag("td") || element.hasTag("th"))
        return true;
    constexpr std::string_view kHinted[] = {"bgcolor", "color",  "width",  "height",
                                            "align",   "valign", "border", "cellspacing"};
    for (const auto& attribute : element.attributes())
        if (std::ranges::find(kHinted, std::string_view(attribute.first)) != std::end(kHinted))
            return true;
    return false;
}

// The declarations of the element's presentational attributes (colours and sizes).
void addPresentationalHints(const Element& element, std::vector<CssLonghand>& own)
{
    if (!mayHaveHints(element))
        return;
    auto hint = [&](const char* attribute, CssProperty property) {
        if (const std::string* text = element.attributeValue(attribute))
            if (auto longhands =
                    expandCssDeclaration(cssPropertyName(property), tokenizeCss(preprocessCss(*text))))
                own.push_back({property, longhands->front().second, false});
    };
    if (element.hasTag("font"))
        hint("color", CssProperty::Color);
    hint("bgcolor", CssProperty::BackgroundColor);
    if (hasSizeAttributes(element))
        addSizeHints(element, own);
    if (isTableElement(element))
        addTableHints(element, own);
}

void addStyleAttribute(const Element& element, std::vector<CssLonghand>& own)
{
    element.appendStyleLonghands(own);
}

} // namespace

bool StyleResolver::mayMatch(const Rule& rule, const Element& element, std::optional<AncestorBits>& ancestors,
                             Ancestors* known) const
{
    if (!rule.asksAncestors)
        return true;
    if (!ancestors) { // made when a rule first asks
        if (known) {
            ancestors = known->of(element);
        } else {
            Ancestors once;
            ancestors = once.of(element);
        }
    }
    for (size_t i = 0; i < rule.ancestors.size(); ++i)
        if ((rule.ancestors[i] & ~(*ancestors)[i]) != 0)
            return false;
    return true;
}

void StyleResolver::matchRules(const Element& element, Cascade& cascade, Ancestors* known,
                               Selector::PseudoElement pseudo, bool later) const
{
    std::optional<AncestorBits> ancestors;
    const RuleSet& set = rules();
    auto matchList = [&](const std::vector<unsigned>& list) {
        for (unsigned index : list) {
            const Rule& rule = set.rules[index];
            if (rule.author && pastDeadline())
                return;
            if ((rule.pseudo != pseudo && pseudo != Selector::PseudoElement::None) ||
                !mayMatch(rule, element, ancestors, known) ||
                (!rule.byKeyAlone && !Selector::matches(*rule.complex, element)))
                continue;
            if (rule.pseudo != pseudo) { // the element's own style learns of its pseudo-elements
                cascade.notePseudoElement(rule.pseudo);
                continue;
            }
            cascade.noteRule(index);
            if (!later)
                for (const auto& longhand : *rule.longhands)
                    cascade.consider(longhand, rule.author, rule.specificity, rule.order);
        }
    };
    auto lookup = [&](const RuleIndex& map, std::string_view key) {
        auto it = map.find(key);
        if (it != map.end())
            matchList(it->second);
    };
    matchList(set.universal);
    if (const std::string* id = element.attributeValue("id"); id && !id->empty())
        lookup(set.byId, *id);
    if (const std::string* classes = element.attributeValue("class"))
        forEachDistinctClass(*classes, [&](std::string_view name) { lookup(set.byClass, name); });
    lookup(set.byTag, element.tagName());
}

// Presentational attributes count as author rules written before every sheet, and the style
// attribute as an author rule after them all that outranks any selector.
void StyleResolver::matchOwnDeclarations(const Element& element, Cascade& cascade,
                                         std::vector<CssLonghand>& own)
{
    considerOwn(own, ownDeclarations(element, own), cascade);
}

size_t StyleResolver::ownDeclarations(const Element& element, std::vector<CssLonghand>& own)
{
    addPresentationalHints(element, own);
    size_t hintCount = own.size();
    addStyleAttribute(element, own);
    return hintCount;
}

void StyleResolver::considerOwn(const std::vector<CssLonghand>& own, size_t hints, Cascade& cascade)
{
    for (size_t i = 0; i < own.size(); ++i) {
        bool inlineStyle = i >= hints;
        cascade.consider(own[i], true, inlineStyle ? kInlineSpecificity : 0, unsigned(i));
    }
}

// What is not declared is inherited or initial; what is, is computed from its declaration
// (which overwrites all of a value), the font size first (ems are of it), then the colour
// (currentcolor is it), then the rest in order.
void StyleResolver::computeStyle(bool root, const ComputedStyle& parent, const Cascade& cascade,
                                 ComputedStyle& style) const
{
    const CssPropertySet& declared = cascade.declared();
    style.inheritFrom(parent, declared);
    if (root)
        style.setViewport(m_viewport.width, m_viewport.height);
    auto apply = [&](CssProperty property) {
        if (declared.has(property))
            style.apply(property, cascade.winner(property), parent);
    };
    apply(CssProperty::FontSize);
    if (root)
        style.becomeRoot();
    apply(CssProperty::Color);
    CssPropertySet rest = declared;
    rest.remove(CssProperty::FontSize);
    rest.remove(CssProperty::Color);
    rest.forEach(apply);
    style.finish();
    style.setPseudoElements(cascade.hasBefore(), cascade.hasAfter());
}

StyleResolver::Sharing::~Sharing()
{
    // As many as a page like most keeps (a few hundred KB), not what a page of many kinds of
    // elements did.
    constexpr size_t kSpare = 64;
    auto& spare = Sharing::spare();
    for (auto& [hash, entry] : m_entries)
        if (spare.size() < kSpare)
            spare.push_back(std::move(entry.style));
}

std::vector<std::unique_ptr<ComputedStyle>>& StyleResolver::Sharing::spare()
{
    thread_local std::vector<std::unique_ptr<ComputedStyle>> styles;
    return styles;
}

uint64_t StyleResolver::Sharing::freshKey()
{
    static std::atomic<uint64_t> s_last{0};
    return s_last.fetch_add(1, std::memory_order_relaxed) + 1;
}

const ComputedStyle* StyleResolver::findShared(bool root, const ComputedStyle& parent, const Cascade& cascade,
                                               bool ownDeclarations, Sharing& sharing, uint64_t& parentKey,
                                               uint64_t& hash) const
{
    // A style is made of its parent's inherited values (and the root font size and view they
    // were computed in) and its winning declarations, which the rules found decide in their
    // order: under a parent of the same inherited key, the same rules give the same style. A
    // rule that inherits a value not inherited by default reads the parent's own: then the
    // parent's values must be the same, all of them.
    hash = 0;
    parentKey = 0;
    auto rules = cascade.rules();
    if (root || ownDeclarations || !rules)
        return nullptr;
    const auto& all = this->rules().rules;
    parentKey = std::ranges::any_of(*rules, [&](unsigned index) { return all[index].inheritsUninherited; })
                    ? parent.keys().all
                    : parent.keys().inherited;
    if (parentKey == 0)
        return nullptr;
    hash = 0xcbf29ce484222325ull ^ parentKey;
    auto mix = [&](uint64_t value) { hash = (hash ^ value) * 0x100000001b3ull; };
    for (unsigned index : *rules)
        mix(index);
    mix(uint64_t(cascade.hasBefore()) << 1 | uint64_t(cascade.hasAfter()));
    hash |= 1; // 0 stands for a style that is not kept
    auto found = sharing.m_entries.find(hash);
    if (found == sharing.m_entries.end())
        return nullptr;
    const Sharing::Entry& entry = found->second;
    if (entry.parentKey != parentKey || entry.before != cascade.hasBefore() ||
        entry.after != cascade.hasAfter() ||
        !std::ranges::equal(std::span(sharing.m_rules).subspan(entry.firstRule, entry.ruleCount), *rules))
        return nullptr;
    ++sharing.m_reused;
    return entry.style.get();
}

ComputedStyle* StyleResolver::keepShared(uint64_t parentKey, uint64_t hash, const Cascade& cascade,
                                         Sharing& sharing) const
{
    // A page of a great many different elements keeps no more than a few hundred styles (of
    // 5 to 10 KB each).
    constexpr size_t kKept = 256;
    if (hash == 0 || sharing.m_entries.size() >= kKept)
        return nullptr;
    auto [kept, added] = sharing.m_entries.try_emplace(hash);
    if (!added)
        return nullptr; // another style under the same hash, which is rare, stays
    auto rules = *cascade.rules();
    auto& spare = Sharing::spare();
    if (spare.empty()) {
        kept->second.style = std::make_unique<ComputedStyle>();
    } else {
        kept->second.style = std::move(spare.back());
        spare.pop_back();
    }
    kept->second.parentKey = parentKey;
    kept->second.firstRule = sharing.m_rules.size();
    kept->second.ruleCount = rules.size();
    kept->second.before = cascade.hasBefore();
    kept->second.after = cascade.hasAfter();
    sharing.m_rules.insert(sharing.m_rules.end(), rules.begin(), rules.end());
    return kept->second.style.get();
}

void StyleResolver::giveKeys(bool root, const ComputedStyle& parent, const Cascade& cascade,
                             ComputedStyle& style)
{
    // Declaring no inherited property, it passes on what its parent passed on.
    const uint64_t inherited = root ? 0 : parent.keys().inherited;
    style.setKeys({.inherited = inherited != 0 && !declaresInherited(cascade.declared())
                                    ? inherited
                                    : Sharing::freshKey(),
                   .all = Sharing::freshKey()});
}

void StyleResolver::resolve(const Element& element, const ComputedStyle& parent, ComputedStyle& style,
                            Ancestors* known, Sharing* sharing) const
{
    if (sharing) {
        const ComputedStyle& made = resolve(element, parent, style, known, *sharing);
        if (&made != &style)
            style = made;
        return;
    }
    Cascade cascade;
    matchRules(element, cascade, known, Selector::PseudoElement::None);
    std::vector<CssLonghand> own; // what the element's own attributes declare, kept while applied
    matchOwnDeclarations(element, cascade, own);
    computeStyle(!element.parentElement(), parent, cascade, style);
    animate(element, parent, cascade, style);
}

const ComputedStyle& StyleResolver::resolve(const Element& element, const ComputedStyle& parent,
                                            ComputedStyle& style, Ancestors* known, Sharing& sharing) const
{
    // The rules are matched first and their declarations considered only where the style is not
    // found shared (an element that matched more rules than are noted is matched again, whole).
    Cascade cascade;
    matchRules(element, cascade, known, Selector::PseudoElement::None, true);
    bool noted = cascade.rules().has_value();
    if (!noted) {
        cascade = Cascade();
        matchRules(element, cascade, known, Selector::PseudoElement::None);
    }
    std::vector<CssLonghand> own; // what the element's own attributes declare, kept while applied
    const size_t hints = ownDeclarations(element, own);
    auto consider = [&] {
        if (noted)
            cascade.considerNoted(rules().rules);
        considerOwn(own, hints, cascade);
    };
    const bool root = !element.parentElement();
    uint64_t parentKey = 0, hash = 0;
    if (const ComputedStyle* shared =
            findShared(root, parent, cascade, !own.empty(), sharing, parentKey, hash)) {
        // What no animation moves is the kept style itself; what one moves, a copy of it.
        if (!m_animator || m_animator->leavesAlone(element, *shared))
            return *shared;
        consider();
        style = *shared;
    } else {
        consider();
        // A style to be kept is computed where it is kept: the element reads it there, unless
        // an animation moves it, when it reads a copy.
        ComputedStyle* kept = keepShared(parentKey, hash, cascade, sharing);
        ComputedStyle& target = kept ? *kept : style;
        computeStyle(root, parent, cascade, target);
        giveKeys(root, parent, cascade, target);
        if (kept) {
            if (!m_animator || m_animator->leavesAlone(element, *kept))
                return *kept;
            style = *kept;
        }
    }
    animate(element, parent, cascade, style);
    return style;
}

void StyleResolver::animate(const Element& element, const ComputedStyle& parent, const Cascade& cascade,
                            ComputedStyle& style) const
{
    // Which declarations are !important matters to an element's animations alone.
    if (m_animator)
        m_animator->animate(element, parent, style, *this,
                            style.value(CssProperty::AnimationName).number > 0 ? cascade.important()
                                                                               : CssPropertySet{});
}

const CssKeyframesRule* StyleResolver::keyframes(std::string_view name) const
{
    const auto& keyframes = rules().keyframes;
    auto it = keyframes.find(name);
    return it == keyframes.end() ? nullptr : it->second;
}

void StyleResolver::resolvePseudoElement(const Element& element, Selector::PseudoElement pseudo,
                                         const ComputedStyle& elementStyle, ComputedStyle& style,
                                         Ancestors* known) const
{
    Cascade cascade;
    matchRules(element, cascade, known, pseudo);
    computeStyle(false, elementStyle, cascade, style);
}

ComputedStyle StyleResolver::resolve(const Element& element) const
{
    std::vector<const Element*> chain;
    for (const Element* at = &element; at; at = at->parentElement())
        chain.push_back(at);
    ComputedStyle style;
    Ancestors ancestors;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ComputedStyle parent = std::move(style);
        resolve(**it, parent, style, &ancestors);
    }
    return style;
}

} // namespace WebKit::detail
