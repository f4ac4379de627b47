// The tree interfaces of the page's script bindings beyond walking and changing it: copies of
// nodes (cloneNode), where two nodes stand (compareDocumentPosition, getRootNode), selectors
// matched against an element (matches, webkitMatchesSelector, closest), elements by name and
// namespaced elements (getElementsByName, createElementNS, namespaceURI), the documents
// script makes (document.implementation) and the interface objects (Node, HTMLElement, ...).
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

} // namespace

void ScriptBindings::installTree()
{
    duk_context* c = m_context;
    duk_push_heapptr(c, m_nodeProto);
    methods({
        // A copy of the node (with `deep`, of everything inside it) with its attributes, not
        // its listeners or anything else script put on its object.
        {"cloneNode", 1,
         [this](duk_context* c) {
             Node& node = thisNode(c);
             bool deep = duk_to_boolean(c, 0);
             // A copy cut off at the page's memory budget or its time answers nothing: the heap
             // stops the script as the native call returns.
             auto copy =
                 node.cloneNode(deep, [this] { return m_heap.overBudget() || m_heap.pastDeadline(); });
             pushNode(copy.get());
             return duk_ret_t(1);
         }},
        {"compareDocumentPosition", 1,
         [this](duk_context* c) {
             Node& other = requireNode(c, 0);
             duk_push_uint(c, thisNode(c).compareDocumentPosition(other));
             return duk_ret_t(1);
         }},
        {"getRootNode", 1,
         [this](duk_context* c) {
             Node* root = &thisNode(c);
             while (root->parent())
                 root = root->parent();
             pushNode(root);
             return duk_ret_t(1);
         }},
        {"isSameNode", 1,
         [this](duk_context* c) {
             duk_push_boolean(c, nodeAt(0) == &thisNode(c));
             return duk_ret_t(1);
         }},
    });
    // The element neighbours and children of a node, skipping text and comments.
    auto elementRelative = [this](const char* name, Node* (*pick)(Node&)) {
        accessor(-1, name, [this, pick](duk_context* c) {
            pushNode(pick(thisNode(c)));
            return duk_ret_t(1);
        });
    };
    elementRelative("firstElementChild", [](Node& node) -> Node* {
        for (const auto& child : node.children())
            if (child->isElement())
                return child.get();
        return nullptr;
    });
    elementRelative("lastElementChild", [](Node& node) -> Node* {
        for (auto it = node.children().rbegin(); it != node.children().rend(); ++it)
            if ((*it)->isElement())
                return it->get();
        return nullptr;
    });
    elementRelative("previousElementSibling", [](Node& node) -> Node* {
        Node* sibling = node.previousSibling();
        while (sibling && !sibling->isElement())
            sibling = sibling->previousSibling();
        return sibling;
    });
    elementRelative("nextElementSibling", [](Node& node) -> Node* {
        Node* sibling = node.nextSibling();
        while (sibling && !sibling->isElement())
            sibling = sibling->nextSibling();
        return sibling;
    });
    accessor(-1, "childElementCount", [this](duk_context* c) {
        const auto& children = thisNode(c).children();
        duk_push_number(c, double(std::count_if(children.begin(), children.end(),
                                                [](const auto& child) { return child->isElement(); })));
        return duk_ret_t(1);
    });
    // node.remove(): out of its parent, if it has one.
    method(
        -1, "remove",
        [this](duk_context* c) {
            Node& node = thisNode(c);
            if (Node* parent = node.parent())
                parent->removeChild(node);
            return duk_ret_t(0);
        },
        0);
    // An element's or a document's nodeValue is null (text and comments have their data).
    accessor(-1, "nodeValue", [this](duk_context* c) {
        thisNode(c);
        duk_push_null(c);
        return duk_ret_t(1);
    });
    accessor(-1, "isConnected", [this](duk_context* c) {
        Node& node = thisNode(c);
        duk_push_boolean(c, m_host.document().isConnected(node));
        return duk_ret_t(1);
    });
    duk_pop(c);

    duk_push_heapptr(c, m_elementProto);
    for (const char* name : {"matches", "webkitMatchesSelector"}) {
        method(
            -1, name,
            [this](duk_context* c) {
                Element& element = thisElement(c);
                duk_push_boolean(c, Selector::parse(stringArgument(c, 0)).matches(element));
                return duk_ret_t(1);
            },
            1);
    }
    method(
        -1, "closest",
        [this](duk_context* c) {
            Element* element = &thisElement(c);
            Selector selector = Selector::parse(stringArgument(c, 0));
            while (element && !selector.matches(*element))
                element = element->parentElement();
            pushNode(element);
            return duk_ret_t(1);
        },
        1);
    // Attributes by namespace: kept under the name as given (set) and found by their name after
    // any prefix (get, has, remove); the namespace itself is not kept.
    auto namespacedName = [](const Element& element, std::string_view local) -> std::optional<std::string> {
        for (const auto& [name, value] : element.attributes())
            if (localPart(name) == local)
                return name;
        return std::nullopt;
    };
    methods({
        {"setAttributeNS", 3,
         [this](duk_context* c) {
             std::string name = stringArgument(c, 1);
             checkName(name);
             thisElement(c).setAttribute(name, stringArgument(c, 2));
             return duk_ret_t(0);
         }},
        {"getAttributeNS", 2,
         [this, namespacedName](duk_context* c) {
             Element& element = thisElement(c);
             if (auto name = namespacedName(element, stringArgument(c, 1)))
                 pushString(c, *element.attributeValue(*name));
             else
                 duk_push_null(c);
             return duk_ret_t(1);
         }},
        {"hasAttributeNS", 2,
         [this, namespacedName](duk_context* c) {
             duk_push_boolean(c, namespacedName(thisElement(c), stringArgument(c, 1)).has_value());
             return duk_ret_t(1);
         }},
        {"removeAttributeNS", 2,
         [this, namespacedName](duk_context* c) {
             Element& element = thisElement(c);
             if (auto name = namespacedName(element, stringArgument(c, 1)))
                 element.removeAttribute(*name);
             return duk_ret_t(0);
         }},
    });
    accessor(-1, "namespaceURI", [this](duk_context* c) {
        std::string_view uri = thisElement(c).namespaceURI();
        if (uri.empty())
            duk_push_null(c);
        else
            pushString(c, uri);
        return duk_ret_t(1);
    });
    accessor(-1, "localName", [this](duk_context* c) {
        pushString(c, localPart(thisElement(c).tagName()));
        return duk_ret_t(1);
    });
    accessor(-1, "prefix", [this](duk_context* c) {
        const std::string& name = thisElement(c).tagName();
        size_t colon = name.find(':');
        if (colon == std::string::npos)
            duk_push_null(c);
        else
            pushString(c, std::string_view(name).substr(0, colon));
        return duk_ret_t(1);
    });
    duk_pop(c);

    duk_push_heapptr(c, m_documentProto);
    methods({
        {"createElementNS", 2,
         [this](duk_context* c) {
             std::string uri = duk_is_null_or_undefined(c, 0) ? std::string() : stringArgument(c, 0);
             std::string name = stringArgument(c, 1);
             checkName(name);
             if (name.find(':') != std::string::npos && uri.empty())
                 throw DomError("NamespaceError", "A prefixed name needs a namespace");
             pushNode(thisDocument(c).createElementNS(uri, name).get());
             return duk_ret_t(1);
         }},
        {"getElementsByName", 1,
         [this](duk_context* c) {
             std::string name = stringArgument(c, 0);
             std::vector<Node*> found;
             thisDocument(c).forEachInclusive([&](Node& node) {
                 if (node.isElement() && static_cast<Element&>(node).attribute("name") == name)
                     found.push_back(&node);
                 return true;
             });
             pushNodeList(found);
             return duk_ret_t(1);
         }},
    });
    // document.implementation: new documents for script (jQuery parses markup into one, so that
    // its pictures do not load and its scripts do not run).
    duk_push_object(c);
    methods({
        {"createHTMLDocument", 1,
         [this](duk_context* c) {
             Document& document = makeDocument("about:blank");
             auto html = document.appendChild(document.createElement("html"));
             auto head = html->appendChild(document.createElement("head"));
             if (!duk_is_undefined(c, 0))
                 head->appendChild(document.createElement("title"))
                     ->appendChild(document.createTextNode(stringArgument(c, 0)));
             html->appendChild(document.createElement("body"));
             document.setReadyState(Document::ReadyState::Complete);
             pushNode(&document);
             return duk_ret_t(1);
         }},
        {"createDocument", 2,
         [this](duk_context* c) {
             std::string uri = duk_is_null_or_undefined(c, 0) ? std::string() : stringArgument(c, 0);
             Document& document = makeDocument("about:blank");
             document.setReadyState(Document::ReadyState::Complete);
             if (!duk_is_null_or_undefined(c, 1) && !stringArgument(c, 1).empty()) {
                 std::string name = stringArgument(c, 1);
                 checkName(name);
                 document.appendChild(document.createElementNS(uri, name));
             }
             pushNode(&document);
             return duk_ret_t(1);
         }},
        {"hasFeature", 0,
         [](duk_context* c) {
             duk_push_true(c);
             return duk_ret_t(1);
         }},
    });
    duk_put_prop_string(c, -2, "implementation");
    duk_pop(c);
    installInterfaceObjects();
}

// The interface objects pages test for and against (`instanceof HTMLElement`,
// Node.ELEMENT_NODE): constructors script cannot call, whose prototypes are the wrappers'.
void ScriptBindings::installInterfaceObjects()
{
    duk_context* c = m_context;
    struct Constant {
        const char* name;
        int value;
    };
    static constexpr Constant NodeConstants[] = {
        {"ELEMENT_NODE", 1},
        {"ATTRIBUTE_NODE", 2},
        {"TEXT_NODE", 3},
        {"CDATA_SECTION_NODE", 4},
        {"PROCESSING_INSTRUCTION_NODE", 7},
        {"COMMENT_NODE", 8},
        {"DOCUMENT_NODE", 9},
        {"DOCUMENT_TYPE_NODE", 10},
        {"DOCUMENT_FRAGMENT_NODE", 11},
        {"DOCUMENT_POSITION_DISCONNECTED", Node::Disconnected},
        {"DOCUMENT_POSITION_PRECEDING", Node::Preceding},
        {"DOCUMENT_POSITION_FOLLOWING", Node::Following},
        {"DOCUMENT_POSITION_CONTAINS", Node::Contains},
        {"DOCUMENT_POSITION_CONTAINED_BY", Node::ContainedBy},
        {"DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC", Node::ImplementationSpecific},
    };
    duk_push_heapptr(c, m_nodeProto);
    for (const Constant& constant : NodeConstants) {
        duk_push_int(c, constant.value);
        duk_put_prop_string(c, -2, constant.name);
    }
    duk_pop(c);
    struct Interface {
        const char* name;
        void* prototype;
    };
    duk_push_global_object(c);
    for (Interface interface :
         {Interface{"Node", m_nodeProto}, Interface{"Element", m_elementProto},
          Interface{"HTMLElement", m_elementProto}, Interface{"Document", m_documentProto},
          Interface{"HTMLDocument", m_documentProto}, Interface{"CharacterData", m_characterDataProto},
          Interface{"Text", m_characterDataProto}, Interface{"Comment", m_characterDataProto}}) {
        std::string name = interface.name;
        m_heap.pushFunction(
            [name](duk_context* c) -> duk_ret_t {
                duk_error_raw(c, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__,
                              "Failed to construct '%s': Illegal constructor", name.c_str());
                return 0;
            },
            0);
        duk_push_heapptr(c, interface.prototype);
        duk_put_prop_string(c, -2, "prototype");
        if (interface.prototype == m_nodeProto)
            for (const Constant& constant : NodeConstants) {
                duk_push_int(c, constant.value);
                duk_put_prop_string(c, -2, constant.name);
            }
        duk_put_prop_string(c, -2, interface.name);
    }
    duk_pop(c);
}

} // namespace WebKit
