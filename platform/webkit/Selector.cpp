#include "platform/webkit/Selector.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace WebKit {

namespace {

bool isSelectorSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startsName(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool continuesName(char c)
{
    return startsName(c) || (c >= '0' && c <= '9') || c == '-';
}

[[noreturn]] void invalid(std::string_view text)
{
    throw DomError("SyntaxError", "'" + std::string(text) + "' is not a valid selector");
}

// Reads the selector text as CSS tokens it needs: identifiers (with escapes), strings and
// single characters.
class SelectorReader {
public:
    explicit SelectorReader(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    void advance() { ++m_at; }
    bool skipSpace()
    {
        size_t start = m_at;
        while (!atEnd() && isSelectorSpace(peek()))
            ++m_at;
        return m_at > start;
    }
    [[noreturn]] void fail() const { invalid(m_text); }

    // Negations inside negations: bounded, as reading and matching them recurse.
    void enterNegation()
    {
        if (++m_negations > kMaximumNegationNesting)
            fail();
    }
    void leaveNegation() { --m_negations; }
    bool inNegation() const { return m_negations > 0; }
    // A ::before or ::after read at the end of a compound, for the selector it ends.
    Selector::PseudoElement pseudoElement = Selector::PseudoElement::None;

    std::string identifier()
    {
        std::string name;
        if (peek() == '-') {
            name += '-';
            advance();
        }
        if (!startsName(peek()) && peek() != '\\' && !(peek() == '-' && !name.empty()))
            fail();
        while (!atEnd()) {
            if (peek() == '\\')
                escape(name);
            else if (continuesName(peek()))
                name += m_text[m_at++];
            else
                break;
        }
        return name;
    }

    std::string string()
    {
        char quote = m_text[m_at++];
        std::string value;
        while (true) {
            if (atEnd() || peek() == '\n')
                fail();
            char c = m_text[m_at];
            if (c == quote) {
                ++m_at;
                return value;
            }
            if (c == '\\' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n')
                m_at += 2; // an escaped line break continues the string
            else if (c == '\\')
                escape(value);
            else
                value += m_text[m_at++];
        }
    }

private:
    // A backslash and what follows: up to six hex digits and one space, or the next character.
    void escape(std::string& out)
    {
        ++m_at;
        if (atEnd() || peek() == '\n')
            fail();
        char32_t code = 0;
        int digits = 0;
        while (digits < 6 && !atEnd() && Foundation::hexDigitValue(peek()) >= 0) {
            code = code * 16 + char32_t(Foundation::hexDigitValue(peek()));
            ++digits;
            ++m_at;
        }
        if (digits == 0) {
            out += m_text[m_at++];
            return;
        }
        if (!atEnd() && isSelectorSpace(peek()))
            ++m_at;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        Foundation::appendUTF8(out, code);
    }

public:
    // The text up to the ")" that closes a pseudo-class's argument, the ")" passed.
    std::string argument()
    {
        size_t close = m_text.find(')', m_at);
        if (close == std::string_view::npos)
            fail();
        std::string text(m_text.substr(m_at, close - m_at));
        m_at = close + 1;
        return text;
    }

private:
    static constexpr int kMaximumNegationNesting = 16;

    std::string_view m_text;
    size_t m_at = 0;
    int m_negations = 0;
};

// "odd", "even", "3", "2n+1", "-n + 3", "+n": the a and b of an+b.
std::optional<std::pair<int, int>> readNth(std::string_view text)
{
    std::string value = Foundation::asciiLowercase(Foundation::trim(text));
    if (value == "odd")
        return std::pair{2, 1};
    if (value == "even")
        return std::pair{2, 0};
    auto number = [](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 9)
            return std::nullopt;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    std::string_view rest = value;
    size_t n = rest.find('n');
    if (n == std::string_view::npos) {
        bool negative = rest.starts_with('-');
        if (rest.starts_with('-') || rest.starts_with('+'))
            rest.remove_prefix(1);
        auto b = number(rest);
        if (!b)
            return std::nullopt;
        return std::pair{0, negative ? -*b : *b};
    }
    std::string_view aText = rest.substr(0, n);
    int a = 0;
    if (aText.empty() || aText == "+")
        a = 1;
    else if (aText == "-")
        a = -1;
    else {
        bool negative = aText.starts_with('-');
        if (aText.starts_with('-') || aText.starts_with('+'))
            aText.remove_prefix(1);
        auto digits = number(aText);
        if (!digits)
            return std::nullopt;
        a = negative ? -*digits : *digits;
    }
    std::string bText;
    for (char c : rest.substr(n + 1))
        if (!isSelectorSpace(c))
            bText += c;
    if (bText.empty())
        return std::pair{a, 0};
    if (bText[0] != '+' && bText[0] != '-')
        return std::nullopt;
    auto b = number(std::string_view(bText).substr(1));
    if (!b)
        return std::nullopt;
    return std::pair{a, bText[0] == '-' ? -*b : *b};
}

Selector::Compound readCompound(SelectorReader& reader);

// The compounds of :not(…), after its "(": one or more, joined by commas, up to its ")".
Selector::Simple readNegation(SelectorReader& reader)
{
    Selector::Simple negation{Selector::Simple::Kind::Not, {}, {}};
    reader.enterNegation();
    while (true) {
        reader.skipSpace();
        negation.negated.push_back(readCompound(reader));
        reader.skipSpace();
        char c = reader.peek();
        reader.advance();
        if (c == ')')
            break;
        if (c != ',')
            reader.fail();
    }
    reader.leaveNegation();
    return negation;
}

// A ::before or ::after (or the older :before and :after): only at a selector's end.
void readPseudoElement(SelectorReader& reader, const std::string& name)
{
    if (reader.inNegation() || reader.pseudoElement != Selector::PseudoElement::None)
        reader.fail();
    if (name == "before")
        reader.pseudoElement = Selector::PseudoElement::Before;
    else if (name == "after")
        reader.pseudoElement = Selector::PseudoElement::After;
    else
        reader.fail();
}

Selector::Simple readPseudoClass(SelectorReader& reader, const std::string& name)
{
    if (name == "not" && reader.peek() == '(') {
        reader.advance();
        return readNegation(reader);
    }
    if (name == "first-child")
        return {Selector::Simple::Kind::FirstChild, {}, {}};
    if (name == "last-child")
        return {Selector::Simple::Kind::LastChild, {}, {}};
    if (name == "nth-child" && reader.peek() == '(') {
        reader.advance();
        if (auto nth = readNth(reader.argument()))
            return {Selector::Simple::Kind::NthChild, {}, {}, nth->first, nth->second};
    }
    reader.fail();
}

// The element's place among its parent's elements, counted from 1.
size_t elementPosition(const Element& element)
{
    const Node* parent = element.parent();
    if (!parent)
        return 1;
    size_t position = 1;
    for (const auto& sibling : parent->children()) {
        if (sibling.get() == &element)
            break;
        if (sibling->isElement())
            ++position;
    }
    return position;
}

bool isLastElement(const Element& element)
{
    for (const Node* next = element.nextSibling(); next; next = next->nextSibling())
        if (next->isElement())
            return false;
    return true;
}

Selector::Compound readCompound(SelectorReader& reader)
{
    Selector::Compound compound;
    bool any = false;
    if (reader.peek() == '*') {
        reader.advance();
        any = true;
    } else if (startsName(reader.peek()) || reader.peek() == '-' || reader.peek() == '\\') {
        compound.push_back(
            {Selector::Simple::Kind::Type, Foundation::asciiLowercase(reader.identifier()), {}});
    }
    while (true) {
        char c = reader.peek();
        if ((c == '#' || c == '.' || c == '[' || c == ':') &&
            reader.pseudoElement != Selector::PseudoElement::None)
            reader.fail(); // nothing follows a pseudo-element in its compound
        if (c == '#' || c == '.') {
            reader.advance();
            compound.push_back({c == '#' ? Selector::Simple::Kind::Id : Selector::Simple::Kind::Class,
                                reader.identifier(),
                                {}});
        } else if (c == '[') {
            reader.advance();
            reader.skipSpace();
            Selector::Simple simple{
                Selector::Simple::Kind::Attribute, Foundation::asciiLowercase(reader.identifier()), {}};
            reader.skipSpace();
            if (reader.peek() == '=') {
                reader.advance();
                reader.skipSpace();
                simple.kind = Selector::Simple::Kind::AttributeEquals;
                simple.value =
                    reader.peek() == '"' || reader.peek() == '\'' ? reader.string() : reader.identifier();
                reader.skipSpace();
            }
            if (reader.peek() != ']')
                reader.fail();
            reader.advance();
            compound.push_back(std::move(simple));
        } else if (c == ':') {
            reader.advance();
            bool element = reader.peek() == ':';
            if (element)
                reader.advance();
            std::string name = Foundation::asciiLowercase(reader.identifier());
            if (element || name == "before" || name == "after") {
                readPseudoElement(reader, name);
                any = true; // `::before` alone stands for `*::before`
            } else {
                compound.push_back(readPseudoClass(reader, std::move(name)));
            }
        } else {
            break;
        }
    }
    if (compound.empty() && !any)
        reader.fail();
    return compound;
}

bool matchesCompound(const Selector::Compound& compound, const Element& element);

bool matchesSimple(const Selector::Simple& simple, const Element& element)
{
    using Kind = Selector::Simple::Kind;
    switch (simple.kind) {
    case Kind::Type:
        return element.tagName() == simple.name;
    case Kind::Id:
        if (const std::string* id = element.attributeValue("id"))
            return *id == simple.name;
        return false;
    case Kind::Class:
        return element.hasClass(simple.name);
    case Kind::Attribute:
        return element.hasAttribute(simple.name);
    case Kind::AttributeEquals:
        if (const std::string* value = element.attributeValue(simple.name))
            return *value == simple.value;
        return false;
    case Kind::FirstChild:
        return element.parent() && elementPosition(element) == 1;
    case Kind::LastChild:
        return element.parent() && isLastElement(element);
    case Kind::NthChild: {
        if (!element.parent())
            return false;
        long long offset = (long long)elementPosition(element) - simple.b;
        if (simple.a == 0)
            return offset == 0;
        return offset / simple.a >= 0 && offset % simple.a == 0;
    }
    case Kind::Not:
        return std::none_of(
            simple.negated.begin(), simple.negated.end(),
            [&](const Selector::Compound& compound) { return matchesCompound(compound, element); });
    }
    return false;
}

bool matchesCompound(const Selector::Compound& compound, const Element& element)
{
    for (const auto& simple : compound)
        if (!matchesSimple(simple, element))
            return false;
    return true;
}

// Right to left, without recursion: a descendant step takes the nearest ancestor that
// matches and is remembered, so that when a later child step fails the search resumes above
// it. When a descendant step finds no ancestor at all, no higher start can find one either,
// which keeps the work linear in the depth for each compound.
bool matchesComplex(const Selector::Complex& complex, const Element& element)
{
    size_t index = complex.compounds.size() - 1;
    if (!matchesCompound(complex.compounds[index], element))
        return false;
    const Element* current = &element;
    // At most one place per compound: a selector of a few compounds keeps them on the stack.
    struct Resumable {
        std::pair<size_t, const Element*> slots[8];
        std::vector<std::pair<size_t, const Element*>> more;
        size_t count = 0;
        bool empty() const { return count == 0; }
        void emplace_back(size_t wanted, const Element* matched)
        {
            if (count < std::size(slots))
                slots[count] = {wanted, matched};
            else
                more.emplace_back(wanted, matched);
            ++count;
        }
        std::pair<size_t, const Element*> back() const
        {
            return count <= std::size(slots) ? slots[count - 1] : more.back();
        }
        void pop_back()
        {
            if (count > std::size(slots))
                more.pop_back();
            --count;
        }
    } resumable;
    auto findAncestor = [&](size_t wanted, const Element* from) {
        const Element* ancestor = from->parentElement();
        while (ancestor && !matchesCompound(complex.compounds[wanted], *ancestor))
            ancestor = ancestor->parentElement();
        return ancestor;
    };
    while (index > 0) {
        if (!complex.childOf[index - 1]) {
            const Element* ancestor = findAncestor(index - 1, current);
            if (!ancestor)
                return false;
            resumable.emplace_back(index - 1, ancestor);
            current = ancestor;
            --index;
            continue;
        }
        const Element* parent = current->parentElement();
        if (parent && matchesCompound(complex.compounds[index - 1], *parent)) {
            current = parent;
            --index;
            continue;
        }
        if (resumable.empty())
            return false;
        auto [wanted, matched] = resumable.back();
        resumable.pop_back();
        const Element* higher = findAncestor(wanted, matched);
        if (!higher)
            return false;
        resumable.emplace_back(wanted, higher);
        current = higher;
        index = wanted;
    }
    return true;
}

} // namespace

Selector Selector::parse(std::string_view text)
{
    SelectorReader reader(text);
    std::vector<Complex> list;
    while (true) {
        reader.skipSpace();
        Complex complex;
        complex.compounds.push_back(readCompound(reader));
        while (true) {
            bool space = reader.skipSpace();
            if (reader.atEnd() || reader.peek() == ',')
                break;
            if (reader.pseudoElement != PseudoElement::None)
                reader.fail(); // a pseudo-element ends its selector
            bool child = reader.peek() == '>';
            if (child) {
                reader.advance();
                reader.skipSpace();
            } else if (!space) {
                reader.fail();
            }
            complex.childOf.push_back(child);
            complex.compounds.push_back(readCompound(reader));
        }
        complex.pseudoElement = std::exchange(reader.pseudoElement, PseudoElement::None);
        list.push_back(std::move(complex));
        if (reader.atEnd())
            break;
        reader.advance(); // the comma
    }
    return Selector(std::move(list));
}

bool Selector::matches(const Element& element) const
{
    // A pseudo-element is no element: a selector of one matches none.
    for (const auto& complex : m_list)
        if (complex.pseudoElement == PseudoElement::None && matchesComplex(complex, element))
            return true;
    return false;
}

bool Selector::matches(const Complex& complex, const Element& element)
{
    return matchesComplex(complex, element);
}

namespace {

struct Specificity {
    unsigned ids = 0, classes = 0, types = 0;
    unsigned packed() const
    {
        auto capped = [](unsigned n) { return std::min(n, 255u); };
        return capped(ids) << 16 | capped(classes) << 8 | capped(types);
    }
};

// A :not() counts as its most specific compound, and nothing of its own.
void addSpecificity(const Selector::Compound& compound, Specificity& total)
{
    for (const auto& simple : compound) {
        if (simple.kind == Selector::Simple::Kind::Id) {
            ++total.ids;
        } else if (simple.kind == Selector::Simple::Kind::Type) {
            ++total.types;
        } else if (simple.kind == Selector::Simple::Kind::Not) {
            Specificity most;
            for (const auto& negated : simple.negated) {
                Specificity one;
                addSpecificity(negated, one);
                if (one.packed() > most.packed())
                    most = one;
            }
            total.ids += most.ids;
            total.classes += most.classes;
            total.types += most.types;
        } else {
            ++total.classes;
        }
    }
}

} // namespace

unsigned Selector::specificity(const Complex& complex)
{
    Specificity total;
    for (const auto& compound : complex.compounds)
        addSpecificity(compound, total);
    if (complex.pseudoElement != PseudoElement::None)
        ++total.types;
    return total.packed();
}

Element* Selector::first(const Node& root) const
{
    Element* found = nullptr;
    root.forEachInclusive([&](Node& node) {
        if (&node != &root && node.isElement() && matches(static_cast<Element&>(node))) {
            found = static_cast<Element*>(&node);
            return false;
        }
        return true;
    });
    return found;
}

std::vector<Element*> Selector::all(const Node& root) const
{
    std::vector<Element*> found;
    root.forEachInclusive([&](Node& node) {
        if (&node != &root && node.isElement() && matches(static_cast<Element&>(node)))
            found.push_back(static_cast<Element*>(&node));
        return true;
    });
    return found;
}

} // namespace WebKit
