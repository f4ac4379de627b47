// A CSS selector list of the kinds pages hand to querySelector and write in style sheets:
// type selectors and `*`, `#id`, `.class`, `[attr]` and `[attr=value]` (the value quoted or
// not), the structural pseudo-classes `:first-child`, `:last-child` and `:nth-child(an+b)`
// (with `odd` and `even`), the negation `:not()` of a list of compounds (`:not(.a, [href])`,
// as specific as its most specific compound), compounds of these (`div.ad#x`), descendant and
// child combinators, and lists joined by commas; a selector may end in the pseudo-element
// `::before` or `::after` (or `:before`, `:after`), which the cascade styles and which matches no
// element. Tag and attribute names match in any case, ids, classes and
// values exactly. Anything else (other pseudo-classes, sibling combinators, other attribute
// operators) is refused as invalid, as a browser refuses a selector it cannot read. Each
// selector of a list has its specificity, for the cascade.
//
//     Selector::parse("#banner > a.close, iframe[src]").first(document);
#pragma once

#include "platform/webkit/Node.h"

#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

class Selector {
public:
    // Throws DomError("SyntaxError", ...) when `text` is not a selector list of these kinds.
    static Selector parse(std::string_view text);

    bool matches(const Element& element) const;
    // The first element inside `root` (not `root` itself) that matches, in document order.
    Element* first(const Node& root) const;
    // Every element inside `root` that matches, in document order.
    std::vector<Element*> all(const Node& root) const;

    struct Simple {
        enum class Kind {
            Type,
            Id,
            Class,
            Attribute,
            AttributeEquals,
            FirstChild,
            LastChild,
            NthChild,
            Not
        } kind;
        std::string name;
        std::string value;
        int a = 0, b = 0;                           // :nth-child(an+b)
        std::vector<std::vector<Simple>> negated{}; // :not(): the compounds none of which may match
    };
    // Every simple selector must match; none is `*`.
    using Compound = std::vector<Simple>;
    enum class PseudoElement : unsigned char { None, Before, After };
    struct Complex {
        std::vector<Compound> compounds;
        PseudoElement pseudoElement = PseudoElement::None; // what it styles of the element it matches
        // childOf[i]: compound i must match the parent of what compound i + 1 matched
        // (otherwise any ancestor); one entry fewer than the compounds.
        std::vector<bool> childOf;
    };

    // The selectors of the list, each matched on its own by the cascade.
    const std::vector<Complex>& list() const { return m_list; }
    // Whether the complex's compounds match (whatever pseudo-element it ends in).
    static bool matches(const Complex& complex, const Element& element);
    // (ids, classes/attributes/pseudo-classes, types) packed so that a larger number wins.
    static unsigned specificity(const Complex& complex);

private:
    explicit Selector(std::vector<Complex> list) : m_list(std::move(list)) {}

    std::vector<Complex> m_list;
};

} // namespace WebKit
