#include "platform/webkit/detail/TreeBindings.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/Selector.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <optional>

namespace WebKit {

namespace {

// What createElement and createElementNS take as a name: no space, markup or quote in it.
void checkName(std::string_view name)
{
    if (name.empty() || name.find_first_of(" \t\r\n\f<>/=\"'") != std::string_view::npos)
        throw DomError("InvalidCharacterError", "The name is not a valid name");
}

// The part of a qualified name after its prefix ("svg:rect" → "rect").
std::string_view localPart(std::string_view name)
{
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// An element's attribute whose name after its prefix is `local`.
std::optional<std::string> namespacedName(const Element& element, std::string_view local)
{
    for (const auto& [name, value] : element.attributes())
        if (localPart(name) == local)
            return name;
    return std::nullopt;
}

Node* firstElementChild(Node& node)
{
    for (const auto& child : node.children())
        if (child->isElement())
            return child.get();
    return nullptr;
}

Node* lastElementChild(Node& node)
{
    for (auto it = node.children().rbegin(); it != node.children().rend(); ++it)
        if ((*it)->isElement())
            return it->get();
    return nullptr;
}

Node* previousElementSibling(Node& node)
{
    Node* sibling = node.previousSibling();
    while (sibling && !sibling->isElement())
        sibling = sibling->previousSibling();
    return sibling;
}

Node* nextElementSibling(Node& node)
{
    Node* sibling = node.nextSibling();
    while (sibling && !sibling->isElement())
        sibling = sibling->nextSibling();
    return sibling;
}

constexpr std::pair<const char*, Node* (*)(Node&)> ElementRelatives[] = {
    {"firstElementChild", firstElementChild},
    {"lastElementChild", lastElementChild},
    {"previousElementSibling", previousElementSibling},
    {"nextElementSibling", nextElementSibling},
};

} // namespace

// A copy of the node (with `deep`, of everything inside it) with its attributes, not
// its listeners or anything else script put on its object.
duk_ret_t TreeBindings::cloneNode(duk_context* c)
{
    Node& node = m_bindings.thisNode(c);
    bool deep = duk_to_boolean(c, 0);
    // A copy cut off at the page's memory budget or its time answers nothing: the heap
    // stops the script as the native call returns.
    auto copy = node.cloneNode(
        deep, [this] { return m_bindings.heap().overBudget() || m_bindings.heap().pastDeadline(); });
    m_bindings.pushNode(copy.get());
    return 1;
}

// document.importNode: a copy for this document, shallow unless asked; adoptNode: the node itself,
// taken from its parent into this document.
duk_ret_t TreeBindings::importNode(duk_context* c)
{
    Node& node = m_bindings.requireNode(c, 0);
    auto copy = m_bindings.thisDocument(c).importNode(node, duk_to_boolean(c, 1), [this] {
        return m_bindings.heap().overBudget() || m_bindings.heap().pastDeadline();
    });
    m_bindings.pushNode(copy.get());
    return 1;
}

duk_ret_t TreeBindings::adoptNode(duk_context* c)
{
    Node& node = m_bindings.requireNode(c, 0);
    m_bindings.thisDocument(c).adoptNode(node);
    duk_dup(c, 0);
    return 1;
}

duk_ret_t TreeBindings::compareDocumentPosition(duk_context* c)
{
    Node& other = m_bindings.requireNode(c, 0);
    duk_push_uint(c, m_bindings.thisNode(c).compareDocumentPosition(other));
    return 1;
}

duk_ret_t TreeBindings::getRootNode(duk_context* c)
{
    Node* root = &m_bindings.thisNode(c);
    while (root->parent())
        root = root->parent();
    m_bindings.pushNode(root);
    return 1;
}

duk_ret_t TreeBindings::isSameNode(duk_context* c)
{
    duk_push_boolean(c, m_bindings.nodeAt(0) == &m_bindings.thisNode(c));
    return 1;
}

duk_ret_t TreeBindings::setAttributeNS(duk_context* c)
{
    std::string name = ScriptBindings::stringArgument(c, 1);
    checkName(name);
    m_bindings.thisElement(c).setAttribute(name, ScriptBindings::stringArgument(c, 2));
    return 0;
}

duk_ret_t TreeBindings::getAttributeNS(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    if (auto name = namespacedName(element, ScriptBindings::stringArgument(c, 1)))
        ScriptBindings::pushString(c, *element.attributeValue(*name));
    else
        duk_push_null(c);
    return 1;
}

duk_ret_t TreeBindings::hasAttributeNS(duk_context* c)
{
    duk_push_boolean(
        c, namespacedName(m_bindings.thisElement(c), ScriptBindings::stringArgument(c, 1)).has_value());
    return 1;
}

duk_ret_t TreeBindings::removeAttributeNS(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    if (auto name = namespacedName(element, ScriptBindings::stringArgument(c, 1)))
        element.removeAttribute(*name);
    return 0;
}

duk_ret_t TreeBindings::createElementNS(duk_context* c)
{
    std::string uri = duk_is_null_or_undefined(c, 0) ? std::string() : ScriptBindings::stringArgument(c, 0);
    std::string name = ScriptBindings::stringArgument(c, 1);
    checkName(name);
    if (name.find(':') != std::string::npos && uri.empty())
        throw DomError("NamespaceError", "A prefixed name needs a namespace");
    m_bindings.pushNode(m_bindings.thisDocument(c).createElementNS(uri, name).get());
    return 1;
}

duk_ret_t TreeBindings::getElementsByName(duk_context* c)
{
    std::string name = ScriptBindings::stringArgument(c, 0);
    std::vector<Node*> found;
    m_bindings.thisDocument(c).forEachInclusive([&](Node& node) {
        if (node.isElement() && static_cast<Element&>(node).attribute("name") == name)
            found.push_back(&node);
        return true;
    });
    m_bindings.pushNodeList(found);
    return 1;
}

duk_ret_t TreeBindings::createHTMLDocument(duk_context* c)
{
    Document& document = m_bindings.makeDocument("about:blank");
    auto html = document.appendChild(document.createElement("html"));
    auto head = html->appendChild(document.createElement("head"));
    if (!duk_is_undefined(c, 0))
        head->appendChild(document.createElement("title"))
            ->appendChild(document.createTextNode(ScriptBindings::stringArgument(c, 0)));
    html->appendChild(document.createElement("body"));
    document.setReadyState(Document::ReadyState::Complete);
    m_bindings.pushNode(&document);
    return 1;
}

duk_ret_t TreeBindings::createDocument(duk_context* c)
{
    std::string uri = duk_is_null_or_undefined(c, 0) ? std::string() : ScriptBindings::stringArgument(c, 0);
    Document& document = m_bindings.makeDocument("about:blank");
    document.setReadyState(Document::ReadyState::Complete);
    if (!duk_is_null_or_undefined(c, 1) && !ScriptBindings::stringArgument(c, 1).empty()) {
        std::string name = ScriptBindings::stringArgument(c, 1);
        checkName(name);
        document.appendChild(document.createElementNS(uri, name));
    }
    m_bindings.pushNode(&document);
    return 1;
}

duk_ret_t TreeBindings::hasFeature(duk_context* c)
{
    duk_push_true(c);
    return 1;
}

const ScriptBindings::MemberMethodOf<TreeBindings> TreeBindings::NodeMethods[] = {
    {"cloneNode", 1, &TreeBindings::cloneNode},
    {"compareDocumentPosition", 1, &TreeBindings::compareDocumentPosition},
    {"getRootNode", 1, &TreeBindings::getRootNode},
    {"isSameNode", 1, &TreeBindings::isSameNode},
};

const ScriptBindings::MemberMethodOf<TreeBindings> TreeBindings::NamespaceMethods[] = {
    {"setAttributeNS", 3, &TreeBindings::setAttributeNS},
    {"getAttributeNS", 2, &TreeBindings::getAttributeNS},
    {"hasAttributeNS", 2, &TreeBindings::hasAttributeNS},
    {"removeAttributeNS", 2, &TreeBindings::removeAttributeNS},
};

const ScriptBindings::MemberMethodOf<TreeBindings> TreeBindings::DocumentMethods[] = {
    {"createElementNS", 2, &TreeBindings::createElementNS},
    {"getElementsByName", 1, &TreeBindings::getElementsByName},
    {"importNode", 2, &TreeBindings::importNode},
    {"adoptNode", 1, &TreeBindings::adoptNode},
};

const ScriptBindings::MemberMethodOf<TreeBindings> TreeBindings::ImplementationMethods[] = {
    {"createHTMLDocument", 1, &TreeBindings::createHTMLDocument},
    {"createDocument", 2, &TreeBindings::createDocument},
    {"hasFeature", 0, &TreeBindings::hasFeature},
};

duk_ret_t TreeBindings::childElementCount(duk_context* c)
{
    const auto& children = m_bindings.thisNode(c).children();
    duk_push_number(c, double(std::count_if(children.begin(), children.end(),
                                            [](const auto& child) { return child->isElement(); })));
    return 1;
}

duk_ret_t TreeBindings::remove(duk_context* c)
{
    Node& node = m_bindings.thisNode(c);
    if (Node* parent = node.parent())
        parent->removeChild(node);
    return 0;
}

duk_ret_t TreeBindings::nodeValue(duk_context* c)
{
    m_bindings.thisNode(c);
    duk_push_null(c);
    return 1;
}

duk_ret_t TreeBindings::isConnected(duk_context* c)
{
    Node& node = m_bindings.thisNode(c);
    duk_push_boolean(c, m_bindings.host().document().isConnected(node));
    return 1;
}

duk_ret_t TreeBindings::closest(duk_context* c)
{
    Element* element = &m_bindings.thisElement(c);
    Selector selector = Selector::parse(ScriptBindings::stringArgument(c, 0));
    while (element && !selector.matches(*element))
        element = element->parentElement();
    m_bindings.pushNode(element);
    return 1;
}

duk_ret_t TreeBindings::namespaceURI(duk_context* c)
{
    std::string_view uri = m_bindings.thisElement(c).namespaceURI();
    if (uri.empty())
        duk_push_null(c);
    else
        ScriptBindings::pushString(c, uri);
    return 1;
}

duk_ret_t TreeBindings::prefix(duk_context* c)
{
    const std::string& name = m_bindings.thisElement(c).tagName();
    size_t colon = name.find(':');
    if (colon == std::string::npos)
        duk_push_null(c);
    else
        ScriptBindings::pushString(c, std::string_view(name).substr(0, colon));
    return 1;
}

void TreeBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.nodePrototype());
    m_bindings.methods(*this, NodeMethods);
    // The element neighbours and children of a node, skipping text and comments.
    for (const auto& relative : ElementRelatives) {
        Node* (*pick)(Node&) = relative.second;
        m_bindings.accessor(-1, relative.first, [this, pick](duk_context* c) {
            m_bindings.pushNode(pick(m_bindings.thisNode(c)));
            return duk_ret_t(1);
        });
    }
    m_bindings.accessor(-1, "childElementCount", [this](duk_context* c) { return childElementCount(c); });
    // node.remove(): out of its parent, if it has one.
    m_bindings.method(
        -1, "remove", [this](duk_context* c) { return remove(c); }, 0);
    // An element's or a document's nodeValue is null (text and comments have their data).
    m_bindings.accessor(-1, "nodeValue", [this](duk_context* c) { return nodeValue(c); });
    m_bindings.accessor(-1, "isConnected", [this](duk_context* c) { return isConnected(c); });
    duk_pop(c);

    duk_push_heapptr(c, m_bindings.elementPrototype());
    for (const char* name : {"matches", "webkitMatchesSelector"}) {
        m_bindings.method(
            -1, name,
            [this](duk_context* c) {
                Element& element = m_bindings.thisElement(c);
                duk_push_boolean(c, Selector::parse(ScriptBindings::stringArgument(c, 0)).matches(element));
                return duk_ret_t(1);
            },
            1);
    }
    m_bindings.method(
        -1, "closest", [this](duk_context* c) { return closest(c); }, 1);
    // Attributes by namespace: kept under the name as given (set) and found by their name after
    // any prefix (get, has, remove); the namespace itself is not kept.
    m_bindings.methods(*this, NamespaceMethods);
    m_bindings.accessor(-1, "namespaceURI", [this](duk_context* c) { return namespaceURI(c); });
    m_bindings.accessor(-1, "localName", [this](duk_context* c) {
        ScriptBindings::pushString(c, localPart(m_bindings.thisElement(c).tagName()));
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "prefix", [this](duk_context* c) { return prefix(c); });
    duk_pop(c);

    duk_push_heapptr(c, m_bindings.documentPrototype());
    m_bindings.methods(*this, DocumentMethods);
    // document.implementation: new documents for script (jQuery parses markup into one, so that
    // its pictures do not load and its scripts do not run).
    duk_push_object(c);
    m_bindings.methods(*this, ImplementationMethods);
    duk_put_prop_string(c, -2, "implementation");
    duk_pop(c);
}

} // namespace WebKit
