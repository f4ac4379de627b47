// The cascade: the built-in sheet, the page's author sheets and each element's style
// attribute decide every property of an element, by origin and importance, then specificity,
// then order; inherited properties the element does not set come from its parent. Sheets are
// added in cascade order (a sheet's imports before it); each rule's declarations are read into
// longhands once, when its sheet is read, and rules are filed by the id, class or tag their
// rightmost compound asks for, so an element is matched only against rules that can match it
// (filed once for the same sheets at the same view size, whichever page of the thread asks).
// A time limit may be set: past it, author rules are no longer matched (the elements left get
// the built-in style and their style attributes) and the resolver says it was cut. An animator
// may adjust each style resolved (a page's animations), reading the sheets' @keyframes here.
//
//     StyleResolver resolver({320, 480});
//     resolver.addSheet(std::make_shared<CssSheet>(parseCssSheet(text)));
//     ComputedStyle style = resolver.resolve(element, parentStyle);
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssSheet.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace WebKit {
class Element;
}

namespace WebKit::detail {

class StyleResolver;

// What adjusts an element's style after the cascade: a page's animations and transitions write
// the values they give it at the moment over what the cascade chose.
class StyleAnimator {
public:
    virtual ~StyleAnimator() = default;
    // `style` is the element's, its parent's `parent`; `styles` the cascade that resolved it, in
    // which `important` were declared !important (which animations do not override).
    virtual void animate(const Element& element, const ComputedStyle& parent, ComputedStyle& style,
                         const StyleResolver& styles, const CssPropertySet& important) = 0;
    // Whether animate would leave the element's style as it is: it has no animations or
    // transitions running and `style` starts none. An animator that cannot tell says no.
    virtual bool leavesAlone(const Element&, const ComputedStyle&) { return false; }
};

class StyleResolver {
public:
    // `viewport` is what @media width, height and orientation are tested against.
    explicit StyleResolver(CoreGraphics::Size viewport);

    void addSheet(std::shared_ptr<const CssSheet> sheet);
    // A new time limit (for the next layout) clears what an earlier limit cut.
    void setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline)
    {
        m_deadline = deadline;
        m_cut = false;
        m_matches = 0;
    }
    // Whether the time limit cut the matching of author rules short.
    bool wasCut() const { return m_cut; }
    // From now on every style resolved goes through `animator` (none: the cascade's alone).
    void setAnimator(StyleAnimator* animator) { m_animator = animator; }
    // The @keyframes rule of that name (the last of the sheets' whose media hold), or null.
    const CssKeyframesRule* keyframes(std::string_view name) const;

    // A set of the ids, classes and tags of elements, as bits (a Bloom filter): a rule that
    // needs an ancestor with one that an element's ancestors lack cannot match it, and is not
    // tried.
    using AncestorBits = std::array<uint64_t, 8>;
    // The sets of the elements of one pass over a document that does not change meanwhile (a
    // layout), each made once from its parent's.
    class Ancestors {
    public:
        // The set of the element's ancestors.
        AncestorBits of(const Element& element);

    private:
        std::unordered_map<const Element*, AncestorBits> m_inclusive; // of each and its ancestors
        std::vector<const Element*> m_chain;
    };

    // The styles computed in one pass, each kept for the rules that gave it under a parent of
    // its inherited values: an element for which the cascade finds the same rules under a parent
    // whose inherited values are known to be the same (a list's items, the cards of a page, the
    // cells of a table) is handed the style computed for the first (itself, or a copy where the
    // caller writes its own), instead of computing it property by property again (where a rule
    // inherits a value not inherited by default, the parent's values must all be the same).
    // Elements with declarations of their own (a style attribute, presentational attributes)
    // are always computed.
    class Sharing {
    public:
        Sharing() = default;
        // Hands the storage of the styles kept back to the thread's next pass.
        ~Sharing();
        Sharing(const Sharing&) = delete;
        Sharing& operator=(const Sharing&) = delete;

        // How many styles were handed out again rather than computed.
        size_t reused() const { return m_reused; }

    private:
        friend class StyleResolver;
        struct Entry {
            uint64_t parentKey;
            size_t firstRule, ruleCount; // in m_rules
            bool before, after;
            std::unique_ptr<ComputedStyle> style;
        };
        // A key no style was given before, in any pass of any thread.
        static uint64_t freshKey();
        // Styles of the thread's earlier passes, to be written over: a pass keeps some tens of
        // styles of 5 to 10 KB each, which would otherwise be taken from the heap every time.
        static std::vector<std::unique_ptr<ComputedStyle>>& spare();

        std::unordered_map<uint64_t, Entry> m_entries; // by a hash of the parent's key and the rules
        std::vector<unsigned> m_rules;                 // the entries' rules, one after another
        size_t m_reused = 0;
    };

    // The element's style when its parent's is `parent` (a default ComputedStyle for the root).
    ComputedStyle resolve(const Element& element, const ComputedStyle& parent) const;
    // The same, written over `style` (not `parent`): a style used again keeps its storage.
    // `ancestors`, when given, remembers what is learnt of the element's ancestors for the pass;
    // `sharing`, the styles the pass computed, to copy one again where it serves.
    void resolve(const Element& element, const ComputedStyle& parent, ComputedStyle& style,
                 Ancestors* ancestors = nullptr, Sharing* sharing = nullptr) const;
    // The same, answering a style `sharing` keeps where it serves (`style` is then left as it
    // was): it stays while `sharing` does, and is read, never written.
    const ComputedStyle& resolve(const Element& element, const ComputedStyle& parent, ComputedStyle& style,
                                 Ancestors* ancestors, Sharing& sharing) const;
    // The element's style, its ancestors' resolved on the way (what getComputedStyle answers).
    ComputedStyle resolve(const Element& element) const;
    // The style of the element's ::before or ::after, written over `style`: what the rules
    // ending in it declare, the rest inherited from the element's own style.
    void resolvePseudoElement(const Element& element, Selector::PseudoElement pseudo,
                              const ComputedStyle& elementStyle, ComputedStyle& style,
                              Ancestors* ancestors = nullptr) const;

    // The built-in sheet: what elements look like before any author sheet.
    static const CssSheet& userAgentSheet();

private:
    static void addAncestorToken(AncestorBits& bits, char kind, std::string_view text);
    // Adds the element's own tag, id and classes.
    static void addTokensOf(AncestorBits& bits, const Element& element);

    struct Rule {
        const Selector::Complex* complex;
        unsigned specificity;
        unsigned order;
        bool author;
        const std::vector<CssLonghand>* longhands; // its sheet's, which the resolver keeps
        // The ids, classes and tags its ancestors must have between them (none: no ancestor
        // is asked for, or only by attribute or position).
        AncestorBits ancestors;
        bool asksAncestors;
        Selector::PseudoElement pseudo; // what it styles: the element itself, or its ::before or ::after
        // It declares inherit for a property children do not inherit: the element's style then
        // reads its parent's own value.
        bool inheritsUninherited;
        // Its selector is the id, class or tag it is filed under, alone, or `*`: found, it matches.
        bool byKeyAlone;
    };
    // Looked up by a view of the element's own text, with no copy of it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using RuleIndex = std::unordered_map<std::string, std::vector<unsigned>, TextHash, std::equal_to<>>;
    // The rules of the built-in sheet and a list of sheets, filed for matching at a view's size.
    // Filing them costs about as much as matching a small page, so a set is made once for the
    // same sheets and size and shared by the resolvers of the thread that ask for it again (the
    // pages of an ad that reloads, of one site): it never changes once made.
    struct RuleSet {
        CoreGraphics::Size viewport;
        std::vector<std::shared_ptr<const CssSheet>> sheets; // what the rules point into
        std::vector<Rule> rules;
        RuleIndex byId, byClass, byTag;
        std::vector<unsigned> universal;
        std::unordered_map<std::string, const CssKeyframesRule*, TextHash, std::equal_to<>> keyframes;

        void add(const CssSheet& sheet, bool author);
    };
    static std::shared_ptr<const RuleSet>
    ruleSetFor(CoreGraphics::Size viewport, const std::vector<std::shared_ptr<const CssSheet>>& sheets);
    // The set for the sheets added so far, found or made on first need.
    const RuleSet& rules() const;
    bool pastDeadline() const;

    // The steps of resolving one element's style.
    class Cascade;
    // Whether the rule's ancestors may be among the element's (`ancestors` made on first ask).
    bool mayMatch(const Rule& rule, const Element& element, std::optional<AncestorBits>& ancestors,
                  Ancestors* known) const;
    // Matches the rules filed under the element's id, classes and tag, and the universal ones,
    // that style `pseudo` of it (the element itself: noting the pseudo-elements other rules style).
    // `later`: the rules are noted, their declarations left to Cascade::considerNoted.
    void matchRules(const Element& element, Cascade& cascade, Ancestors* known,
                    Selector::PseudoElement pseudo, bool later = false) const;
    // Adds the declarations of the element's attributes, which `own` keeps.
    static void matchOwnDeclarations(const Element& element, Cascade& cascade, std::vector<CssLonghand>& own);
    // The same in two steps: what the attributes declare (answering how many of them are
    // presentational, which come first), then their part in the cascade.
    static size_t ownDeclarations(const Element& element, std::vector<CssLonghand>& own);
    static void considerOwn(const std::vector<CssLonghand>& own, size_t hints, Cascade& cascade);
    // `root`: the style is the root element's, which the view's size and the root font size start from.
    void computeStyle(bool root, const ComputedStyle& parent, const Cascade& cascade,
                      ComputedStyle& style) const;
    // The style `sharing` keeps for the rules of `cascade` under a parent of the key it depends
    // on (`parentKey`, 0: none), or null; `hash` is set to what a style computed for them is kept
    // under (0: never).
    const ComputedStyle* findShared(bool root, const ComputedStyle& parent, const Cascade& cascade,
                                    bool ownDeclarations, Sharing& sharing, uint64_t& parentKey,
                                    uint64_t& hash) const;
    // The storage a style about to be computed for the rules of `cascade` is kept in under
    // `hash`, or null where it is not kept (no hash, a full pass, the hash taken).
    ComputedStyle* keepShared(uint64_t parentKey, uint64_t hash, const Cascade& cascade,
                              Sharing& sharing) const;
    // Gives the style just computed its keys.
    static void giveKeys(bool root, const ComputedStyle& parent, const Cascade& cascade,
                         ComputedStyle& style);
    // Hands the style to the animator, if there is one.
    void animate(const Element& element, const ComputedStyle& parent, const Cascade& cascade,
                 ComputedStyle& style) const;

    CoreGraphics::Size m_viewport;
    std::vector<std::shared_ptr<const CssSheet>> m_sheets;
    mutable std::shared_ptr<const RuleSet> m_ruleSet; // none until needed after a sheet is added
    StyleAnimator* m_animator = nullptr;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    mutable unsigned m_matches = 0;
    mutable bool m_cut = false;
};

} // namespace WebKit::detail
