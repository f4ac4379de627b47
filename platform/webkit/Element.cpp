#include "platform/webkit/Element.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/detail/ComputedStyle.h"
#include "platform/webkit/detail/CssSheet.h"

#include <algorithm>
#include <unordered_map>

namespace WebKit {

namespace {

// The longhands of one inline declaration, read once on this thread for each text: a page's
// elements repeat a few declarations (position: absolute, width: 10px), and reading one costs
// far more than finding it. The reference holds until the next call.
const std::vector<detail::CssLonghand>& declarationLonghands(const std::string& name,
                                                             const std::string& value)
{
    constexpr size_t KeptDeclarations = 1024;
    constexpr size_t KeptDeclarationBytes = 256;
    thread_local std::unordered_map<std::string, std::vector<detail::CssLonghand>> t_read;
    thread_local std::vector<detail::CssLonghand> t_unkept;
    std::string text = name + ":" + value;
    if (auto it = t_read.find(text); it != t_read.end())
        return it->second;
    std::vector<detail::CssLonghand> longhands;
    for (const auto& declaration : detail::parseCssDeclarations(text))
        if (auto expanded = detail::expandCssDeclaration(declaration.property, declaration.value))
            for (auto& [property, longhand] : *expanded)
                longhands.push_back({property, std::move(longhand), declaration.important});
    if (text.size() > KeptDeclarationBytes) {
        t_unkept = std::move(longhands);
        return t_unkept;
    }
    if (t_read.size() >= KeptDeclarations)
        t_read.clear();
    return t_read.emplace(std::move(text), std::move(longhands)).first->second;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    const char* space = " \t\r\n\f";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

Element::Element(Document* document, std::string tagName)
    : Node(Type::Element, document), m_tagName(std::move(tagName))
{
    for (char& c : m_tagName) // lower case in place: the tag is the caller's copy already
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    recount();
}

Element::Element(Document* document, std::string qualifiedName, std::string_view namespaceURI)
    : Node(Type::Element, document), m_tagName(std::move(qualifiedName))
{
    if (namespaceURI == HtmlNamespace) {
        m_tagName = lowered(m_tagName);
    } else {
        m_namespace = std::make_unique<std::string>(namespaceURI);
    }
    recount();
}

std::shared_ptr<Node> Element::cloneSelf() const
{
    auto copy = m_namespace ? std::make_shared<Element>(document(), m_tagName, *m_namespace)
                            : std::make_shared<Element>(document(), m_tagName);
    copy->m_attributes = m_attributes;
    copy->m_style = m_style;
    copy->recount();
    return copy;
}

void Element::recount()
{
    // The object with its shared-pointer block and allocator header, the parent's pointer to it,
    // the tag, and each attribute and style declaration (the pair, and what its texts hold).
    constexpr size_t ElementBytes = sizeof(Element) + 48;
    size_t bytes = ElementBytes + heapBytes(m_tagName);
    if (m_namespace)
        bytes += sizeof(std::string) + 16 + heapBytes(*m_namespace);
    for (const Attributes* list : {&m_attributes, &m_style}) {
        bytes += list->capacity() * sizeof(Attributes::value_type);
        for (const auto& [name, value] : *list)
            bytes += heapBytes(name) + heapBytes(value);
    }
    countBytes(bytes);
}

std::string Element::nodeName() const
{
    // An HTML element's name is in upper case in an HTML document only.
    if (m_namespace || (document() && document()->isXml()))
        return m_tagName;
    std::string name = m_tagName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : char(c); });
    return name;
}

std::optional<std::string> Element::attribute(std::string_view name) const
{
    if (const std::string* value = attributeValue(name))
        return *value;
    return std::nullopt;
}

const std::string* Element::attributeValue(std::string_view name) const
{
    // An HTML element keeps names in lower case, and the one asked for may be in any case (ASCII
    // letters only differ by case in a name); another element's names are as written.
    auto sameName = [&](const std::string& kept) {
        if (m_namespace)
            return kept == name;
        if (kept.size() != name.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            char c = name[i];
            if (kept[i] != (c >= 'A' && c <= 'Z' ? char(c + 32) : c))
                return false;
        }
        return true;
    };
    for (const auto& [attributeName, value] : m_attributes)
        if (sameName(attributeName))
            return &value;
    return nullptr;
}

void Element::setAttribute(std::string_view name, std::string value)
{
    std::string key = m_namespace ? std::string(name) : lowered(name);
    if (key == "style")
        parseStyleAttribute(value);
    auto it =
        std::find_if(m_attributes.begin(), m_attributes.end(), [&](const auto& a) { return a.first == key; });
    if (it != m_attributes.end())
        it->second = std::move(value);
    else
        m_attributes.emplace_back(key, std::move(value));
    recount();
    if (document() && document()->observer()) {
        if (document()->isConnected(*this))
            document()->observer()->attributeChanged(*this, key);
        else
            document()->observer()->detachedAttributeChanged(*this, key);
    }
}

void Element::removeAttribute(std::string_view name)
{
    std::string key = m_namespace ? std::string(name) : lowered(name);
    auto it =
        std::find_if(m_attributes.begin(), m_attributes.end(), [&](const auto& a) { return a.first == key; });
    if (it == m_attributes.end())
        return;
    m_attributes.erase(it);
    if (key == "style")
        m_style.clear();
    recount();
    if (document() && document()->observer() && document()->isConnected(*this))
        document()->observer()->attributeChanged(*this, key);
}

bool Element::hasClass(std::string_view name) const
{
    const std::string* classes = attributeValue("class");
    if (!classes || name.empty())
        return false;
    // Where the name stands in the list, bounded by spaces or the ends (a search, not a split:
    // style matching asks this of every element for every class a rule names).
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    std::string_view list = *classes;
    for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
        size_t end = at + name.size();
        if ((at == 0 || isSpace(list[at - 1])) && (end == list.size() || isSpace(list[end])))
            return true;
    }
    return false;
}

std::string Element::styleValue(std::string_view property) const
{
    for (const auto& [name, value] : m_style)
        if (name == property)
            return value;
    return {};
}

void Element::appendStyleLonghands(std::vector<detail::CssLonghand>& longhands) const
{
    for (const auto& [name, value] : m_style) {
        const auto& declared = declarationLonghands(name, value);
        longhands.insert(longhands.end(), declared.begin(), declared.end());
    }
}

void Element::setStyleValue(std::string_view property, std::string value)
{
    std::string key = lowered(trimmed(property));
    auto it = std::find_if(m_style.begin(), m_style.end(), [&](const auto& s) { return s.first == key; });
    if (value.empty()) {
        if (it != m_style.end())
            m_style.erase(it);
    } else if (it != m_style.end()) {
        it->second = std::move(value);
    } else {
        m_style.emplace_back(std::move(key), std::move(value));
    }
    recount();
    if (document() && document()->observer() && document()->isConnected(*this))
        document()->observer()->attributeChanged(*this, "style");
}

void Element::parseStyleAttribute(std::string_view text)
{
    m_style.clear();
    while (!text.empty()) {
        size_t end = std::min(text.find(';'), text.size());
        std::string_view declaration = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = lowered(trimmed(declaration.substr(0, colon)));
        std::string_view value = trimmed(declaration.substr(colon + 1));
        if (name.empty() || value.empty())
            continue;
        auto it =
            std::find_if(m_style.begin(), m_style.end(), [&](const auto& s) { return s.first == name; });
        if (it != m_style.end())
            it->second = std::string(value);
        else
            m_style.emplace_back(std::move(name), std::string(value));
    }
}

} // namespace WebKit
