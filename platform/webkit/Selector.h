// A CSS selector list of the simple kinds pages hand to querySelector and querySelectorAll:
// type selectors and `*`, `#id`, `.class`, `[attr]` and `[attr=value]` (the value quoted or
// not), compounds of these (`div.ad#x`), descendant and child combinators, and lists joined
// by commas. Tag and attribute names match in any case, ids, classes and values exactly.
// Anything else (pseudo-classes, sibling combinators, other attribute operators) is refused
// as invalid, as a browser refuses a selector it cannot read.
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
        enum class Kind { Type, Id, Class, Attribute, AttributeEquals } kind;
        std::string name;
        std::string value;
    };
    // Every simple selector must match; none is `*`.
    using Compound = std::vector<Simple>;
    struct Complex {
        std::vector<Compound> compounds;
        // childOf[i]: compound i must match the parent of what compound i + 1 matched
        // (otherwise any ancestor); one entry fewer than the compounds.
        std::vector<bool> childOf;
    };

private:
    explicit Selector(std::vector<Complex> list) : m_list(std::move(list)) {}

    std::vector<Complex> m_list;
};

} // namespace WebKit
