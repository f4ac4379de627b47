#include "platform/webkit/Document.h"

namespace WebKit {

namespace {

Element* firstChildElement(const Node& parent, std::string_view tag)
{
    for (const auto& child : parent.children())
        if (child->isElement() && static_cast<Element&>(*child).hasTag(tag))
            return static_cast<Element*>(child.get());
    return nullptr;
}

std::string collapsedWhitespace(std::string_view text)
{
    std::string result;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space = !result.empty();
            continue;
        }
        if (space)
            result += ' ';
        space = false;
        result += c;
    }
    return result;
}

} // namespace

Document::Document(std::string url) : Node(Type::Document, this), m_url(std::move(url)) {}

Document::Document(std::string url, const Document& owner) : Document(std::move(url))
{
    countWith(owner);
    // The object with its shared-pointer block and allocator header, and its address.
    countBytes(sizeof(Document) + 48 + heapBytes(m_url));
}

void Document::adoptNode(Node& node)
{
    if (node.type() == Type::Document)
        throw DomError("NotSupportedError", "A document cannot be adopted");
    if (Node* parent = node.parent())
        parent->removeChild(node);
    adopt(node);
}

std::shared_ptr<Node> Document::importNode(const Node& node, bool deep, const std::function<bool()>& stop)
{
    if (node.type() == Type::Document)
        throw DomError("NotSupportedError", "A document cannot be imported");
    auto copy = node.cloneNode(deep, stop);
    if (copy)
        adopt(*copy);
    return copy;
}

std::shared_ptr<Node> Document::cloneSelf() const
{
    throw DomError("NotSupportedError", "A document cannot be cloned");
}

Document::~Document()
{
    // Nodes point at their document without owning it: whoever lets script hold nodes (the
    // page) destroys its script heap before the document.
    m_observer = nullptr;
}

Element* Document::documentElement() const
{
    for (const auto& child : children())
        if (child->isElement())
            return static_cast<Element*>(child.get());
    return nullptr;
}

Element* Document::head() const
{
    Element* root = documentElement();
    return root ? firstChildElement(*root, "head") : nullptr;
}

Element* Document::body() const
{
    Element* root = documentElement();
    return root ? firstChildElement(*root, "body") : nullptr;
}

std::string Document::title() const
{
    auto titles = elementsByTagName("title");
    return titles.empty() ? std::string() : collapsedWhitespace(titles.front()->textContent());
}

void Document::setTitle(std::string_view title)
{
    auto titles = elementsByTagName("title");
    Element* element = titles.empty() ? nullptr : titles.front();
    if (!element) {
        Element* parent = head() ? head() : documentElement();
        if (!parent)
            return;
        element = static_cast<Element*>(parent->appendChild(createElement("title")).get());
    }
    element->setTextContent(title);
}

Element* Document::elementById(std::string_view id) const
{
    Element* found = nullptr;
    if (id.empty())
        return nullptr;
    forEachInclusive([&](Node& node) {
        if (node.isElement() && static_cast<Element&>(node).attribute("id") == id) {
            found = static_cast<Element*>(&node);
            return false;
        }
        return true;
    });
    return found;
}

std::vector<Element*> Document::elementsByTagName(std::string_view tag, const Node* root) const
{
    std::vector<Element*> found;
    std::string wanted(tag);
    for (auto& c : wanted)
        c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    (root ? *root : static_cast<const Node&>(*this)).forEachInclusive([&](Node& node) {
        if (&node == root || !node.isElement())
            return true;
        auto& element = static_cast<Element&>(node);
        if (wanted == "*" || (element.isHtml() ? element.hasTag(wanted) : element.hasTag(tag)))
            found.push_back(&element);
        return true;
    });
    return found;
}

std::shared_ptr<Element> Document::createElement(std::string_view tag)
{
    if (m_xml)
        return std::make_shared<Element>(this, std::string(tag), std::string_view());
    return std::make_shared<Element>(this, std::string(tag));
}

std::shared_ptr<Element> Document::createElementNS(std::string_view namespaceURI,
                                                   std::string_view qualifiedName)
{
    return std::make_shared<Element>(this, std::string(qualifiedName), namespaceURI);
}

std::shared_ptr<Text> Document::createTextNode(std::string text)
{
    return std::make_shared<Text>(this, std::move(text));
}

std::shared_ptr<Text> Document::createComment(std::string text)
{
    return std::make_shared<Text>(this, std::move(text), true);
}

bool Document::isConnected(const Node& node) const
{
    return contains(&node);
}

} // namespace WebKit
