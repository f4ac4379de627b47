// The node, element, document and style interfaces of the page's script bindings.
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/detail/EventConstructors.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace WebKit {

namespace {

// "zIndex" → "z-index", "webkitTouchCallout" → "-webkit-touch-callout", "cssFloat" → "float".
std::string cssName(std::string_view property)
{
    if (property == "cssFloat")
        return "float";
    std::string name;
    for (char c : property) {
        if (c >= 'A' && c <= 'Z') {
            name += '-';
            name += char(c + 32);
        } else {
            name += c;
        }
    }
    for (std::string_view vendor : {"webkit-", "moz-", "ms-", "o-"})
        if (name.compare(0, vendor.size(), vendor) == 0)
            return "-" + name;
    return name;
}

// A declared value as browsers give it back: each number in its shortest form (".5" → "0.5",
// "10.0px" → "10px"), the rest as written. Libraries compare what they read (jQuery tests
// `style.opacity === "0.5"` after setting ".5" to know that opacity works).
std::string canonicalNumbers(std::string_view value)
{
    if (value.find("url(") != std::string_view::npos)
        return std::string(value);
    std::string result;
    size_t at = 0;
    while (at < value.size()) {
        bool starts = (at == 0 || std::string_view(" (,/").find(value[at - 1]) != std::string_view::npos);
        size_t end = at;
        if (starts && end < value.size() && (value[end] == '-' || value[end] == '+'))
            ++end;
        size_t digits = end;
        while (end < value.size() && ((value[end] >= '0' && value[end] <= '9') || value[end] == '.'))
            ++end;
        std::string_view number = value.substr(at, end - at);
        bool plain =
            starts && end > digits && number.find('.') != std::string_view::npos &&
            number.find('.') == number.rfind('.') && number.back() != '.' &&
            (end == value.size() || std::string_view(" ),/%").find(value[end]) != std::string_view::npos ||
             (value[end] >= 'a' && value[end] <= 'z'));
        if (!plain) {
            result += value[at];
            ++at;
            continue;
        }
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", std::strtod(std::string(number).c_str(), nullptr));
        result += std::string_view(buffer) == "-0" ? "0" : buffer;
        at = end;
    }
    return result;
}

std::string cssText(const Element& element)
{
    std::string text;
    for (const auto& [name, value] : element.style())
        text += (text.empty() ? "" : " ") + name + ": " + canonicalNumbers(value) + ";";
    return text;
}

// Markup parsed as the content of `context` (innerHTML, insertAdjacentHTML); a RangeError for
// script when the parser may not take it.
std::shared_ptr<DocumentFragment> parsedMarkup(ScriptHost& host, Element& context, std::string_view markup)
{
    auto fragment = host.parseFragment(context, markup);
    if (!fragment)
        throw DomError("RangeError", "The markup needs more than the parser may take");
    return fragment;
}

const char* readyStateName(Document::ReadyState state)
{
    switch (state) {
    case Document::ReadyState::Loading:
        return "loading";
    case Document::ReadyState::Interactive:
        return "interactive";
    case Document::ReadyState::Complete:
        return "complete";
    }
    return "";
}

std::vector<std::string> classNames(std::string_view text)
{
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t\r\n\f", at)) != std::string_view::npos) {
        size_t end = std::min(text.find_first_of(" \t\r\n\f", at), text.size());
        names.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return names;
}

// Attributes that elements reflect as properties of the same meaning.
struct Reflection {
    const char* property;
    const char* attribute;
    bool url;
};
constexpr Reflection Reflections[] = {
    {"id", "id", false},         {"className", "class", false}, {"name", "name", false},
    {"rel", "rel", false},       {"content", "content", false}, {"alt", "alt", false},
    {"target", "target", false}, {"title", "title", false},     {"lang", "lang", false},
    {"method", "method", false}, {"src", "src", true},          {"href", "href", true},
    {"action", "action", true},
};

} // namespace

void ScriptBindings::pushString(duk_context* context, std::string_view text)
{
    duk_push_lstring(context, text.data(), text.size());
}

Node& ScriptBindings::requireNode(duk_context* context, duk_idx_t index) const
{
    Node* node = nodeAt(index);
    if (!node)
        throw DomError("TypeError", Foundation::format("Argument %d is not a node", int(index) + 1));
    return *node;
}

Document& ScriptBindings::thisDocument(duk_context* context) const
{
    Node& node = thisNode(context);
    if (node.type() != Node::Type::Document)
        throw DomError("TypeError", "Not a document");
    return static_cast<Document&>(node);
}

bool ScriptBindings::isPageDocument(duk_context* context) const
{
    return &thisDocument(context) == &m_host.document();
}

Text& ScriptBindings::thisText(duk_context* context) const
{
    Node& node = thisNode(context);
    if (node.type() != Node::Type::Text && node.type() != Node::Type::Comment)
        throw DomError("TypeError", "Not character data");
    return static_cast<Text&>(node);
}

void ScriptBindings::installNode()
{
    duk_push_heapptr(m_context, m_nodeProto);
    defineNodeRelatives();
    defineNodeFacts();
    defineTreeMethods();
    defineNodeQueries();
    // The event target interface: the window's is defined with the window (installEvents).
    defineEventTarget();
    defineTouchHandlers();
    duk_pop(m_context);
}

void ScriptBindings::installCharacterData()
{
    duk_push_heapptr(m_context, m_characterDataProto);
    defineCharacterData();
    duk_pop(m_context);
}

// parentNode, firstChild, nextSibling…: the node's neighbours in the tree.
void ScriptBindings::defineNodeRelatives()
{
    auto relative = [this](const char* name, Node* (*pick)(Node&)) {
        accessor(-1, name, [this, pick](duk_context* c) {
            pushNode(pick(thisNode(c)));
            return duk_ret_t(1);
        });
    };
    relative("parentNode", [](Node& node) { return node.parent(); });
    relative("parentElement", [](Node& node) -> Node* { return node.parentElement(); });
    relative("firstChild", [](Node& node) { return node.firstChild(); });
    relative("lastChild", [](Node& node) { return node.lastChild(); });
    relative("nextSibling", [](Node& node) { return node.nextSibling(); });
    relative("previousSibling", [](Node& node) { return node.previousSibling(); });
    relative("ownerDocument", [](Node& node) -> Node* {
        return node.type() == Node::Type::Document ? nullptr : node.document();
    });
}

void ScriptBindings::defineNodeFacts()
{
    accessor(-1, "nodeType", [this](duk_context* c) {
        duk_push_int(c, int(thisNode(c).type()));
        return duk_ret_t(1);
    });
    accessor(-1, "nodeName", [this](duk_context* c) {
        pushString(c, thisNode(c).nodeName());
        return duk_ret_t(1);
    });
    accessor(-1, "childNodes", [this](duk_context* c) {
        std::vector<Node*> nodes;
        for (const auto& child : thisNode(c).children())
            nodes.push_back(child.get());
        pushNodeList(nodes);
        return duk_ret_t(1);
    });
    accessor(
        -1, "textContent",
        [this](duk_context* c) {
            Node& node = thisNode(c);
            if (node.type() == Node::Type::Document)
                duk_push_null(c);
            else
                pushString(c, node.textContent());
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            thisNode(c).setTextContent(duk_is_null_or_undefined(c, 0) ? "" : stringArgument(c, 0));
            return duk_ret_t(0);
        });
}

// Changes to the tree and questions about it.
void ScriptBindings::defineTreeMethods()
{
    methods({
        {"appendChild", 1,
         [this](duk_context* c) {
             Node& child = requireNode(c, 0);
             thisNode(c).appendChild(child.shared_from_this());
             duk_dup(c, 0);
             return duk_ret_t(1);
         }},
        {"insertBefore", 2,
         [this](duk_context* c) {
             Node& child = requireNode(c, 0);
             Node* reference = duk_is_null_or_undefined(c, 1) ? nullptr : &requireNode(c, 1);
             thisNode(c).insertBefore(child.shared_from_this(), reference);
             duk_dup(c, 0);
             return duk_ret_t(1);
         }},
        {"removeChild", 1,
         [this](duk_context* c) {
             thisNode(c).removeChild(requireNode(c, 0));
             duk_dup(c, 0);
             return duk_ret_t(1);
         }},
        {"replaceChild", 2,
         [this](duk_context* c) {
             Node& child = requireNode(c, 0);
             thisNode(c).replaceChild(child.shared_from_this(), requireNode(c, 1));
             duk_dup(c, 1);
             return duk_ret_t(1);
         }},
        {"hasChildNodes", 0,
         [this](duk_context* c) {
             duk_push_boolean(c, !thisNode(c).children().empty());
             return duk_ret_t(1);
         }},
        {"contains", 1,
         [this](duk_context* c) {
             duk_push_boolean(c, thisNode(c).contains(nodeAt(0)));
             return duk_ret_t(1);
         }},
    });
}

// The elements below the node by tag, class or selector.
void ScriptBindings::defineNodeQueries()
{
    methods({
        {"getElementsByTagName", 1,
         [this](duk_context* c) {
             Node& root = thisNode(c);
             auto found = m_host.document().elementsByTagName(stringArgument(c, 0), &root);
             pushNodeList(std::vector<Node*>(found.begin(), found.end()));
             return duk_ret_t(1);
         }},
        {"getElementsByClassName", 1,
         [this](duk_context* c) {
             Node& root = thisNode(c);
             auto wanted = classNames(stringArgument(c, 0));
             std::vector<Node*> found;
             root.forEachInclusive([&](Node& node) {
                 if (&node == &root || !node.isElement() || wanted.empty())
                     return true;
                 auto& element = static_cast<Element&>(node);
                 if (std::all_of(wanted.begin(), wanted.end(),
                                 [&](const std::string& name) { return element.hasClass(name); }))
                     found.push_back(&node);
                 return true;
             });
             pushNodeList(found);
             return duk_ret_t(1);
         }},
    });
    for (bool all : {false, true}) {
        method(
            -1, all ? "querySelectorAll" : "querySelector",
            [this, all](duk_context* c) {
                auto found = m_host.select(thisNode(c), stringArgument(c, 0), all);
                if (all)
                    pushNodeList(std::vector<Node*>(found.begin(), found.end()));
                else
                    pushNode(found.empty() ? nullptr : found.front());
                return duk_ret_t(1);
            },
            1);
    }
}

// Text and comments: their data and its length.
void ScriptBindings::defineCharacterData()
{
    for (const char* name : {"data", "nodeValue"}) {
        accessor(
            -1, name,
            [this](duk_context* c) {
                pushString(c, thisText(c).data());
                return duk_ret_t(1);
            },
            [this](duk_context* c) {
                thisText(c).setData(stringArgument(c, 0));
                return duk_ret_t(0);
            });
    }
    accessor(-1, "length", [this](duk_context* c) {
        pushString(c, thisText(c).data());
        duk_push_number(c, double(duk_get_length(c, -1)));
        return duk_ret_t(1);
    });
}

void ScriptBindings::installElement()
{
    duk_push_heapptr(m_context, m_elementProto);
    defineElementContent();
    defineElementGeometry();
    defineAttributeMethods();
    defineElementActions();
    duk_pop(m_context);
}

// The element's name, children, reflected attributes and markup.
void ScriptBindings::defineElementContent()
{
    accessor(-1, "tagName", [this](duk_context* c) {
        pushString(c, thisElement(c).nodeName());
        return duk_ret_t(1);
    });
    accessor(-1, "children", [this](duk_context* c) {
        std::vector<Node*> elements;
        for (const auto& child : thisElement(c).children())
            if (child->isElement())
                elements.push_back(child.get());
        pushNodeList(elements);
        return duk_ret_t(1);
    });
    for (const Reflection& reflection : Reflections) {
        accessor(
            -1, reflection.property,
            [this, reflection](duk_context* c) {
                auto value = thisElement(c).attribute(reflection.attribute).value_or(std::string());
                if (reflection.url && !value.empty())
                    value = m_host.resolve(value).value_or(value);
                pushString(c, value);
                return duk_ret_t(1);
            },
            [this, reflection](duk_context* c) {
                thisElement(c).setAttribute(reflection.attribute, stringArgument(c, 0));
                return duk_ret_t(0);
            });
    }
    accessor(
        -1, "text",
        [this](duk_context* c) {
            pushString(c, thisElement(c).textContent());
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            thisElement(c).setTextContent(stringArgument(c, 0));
            return duk_ret_t(0);
        });
    accessor(
        -1, "innerHTML",
        [this](duk_context* c) {
            pushString(c, m_host.serialize(thisElement(c), false));
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            Element& element = thisElement(c);
            std::string markup = duk_is_null_or_undefined(c, 0) ? std::string() : stringArgument(c, 0);
            auto fragment = parsedMarkup(m_host, element, markup);
            element.removeAllChildren();
            element.appendChild(fragment);
            return duk_ret_t(0);
        });
    accessor(-1, "outerHTML", [this](duk_context* c) {
        pushString(c, m_host.serialize(thisElement(c), true));
        return duk_ret_t(1);
    });
}

// The element's box as the layout placed it.
void ScriptBindings::defineElementGeometry()
{
    struct Offset {
        const char* name;
        CoreGraphics::Float (*pick)(const CoreGraphics::Rect&);
    };
    for (Offset offset : {Offset{"offsetWidth", [](const CoreGraphics::Rect& r) { return r.size.width; }},
                          Offset{"offsetHeight", [](const CoreGraphics::Rect& r) { return r.size.height; }},
                          Offset{"offsetLeft", [](const CoreGraphics::Rect& r) { return r.origin.x; }},
                          Offset{"offsetTop", [](const CoreGraphics::Rect& r) { return r.origin.y; }}}) {
        accessor(-1, offset.name, [this, offset](duk_context* c) {
            auto frame = m_host.frameOf(thisElement(c));
            duk_push_number(c, frame ? std::round(offset.pick(*frame)) : 0.0);
            return duk_ret_t(1);
        });
    }
    // clientWidth and clientHeight: the padding box, 0 for an element laid out inline or taking
    // no room; the root's is the view's size, what a page sizes itself to.
    for (bool height : {false, true}) {
        accessor(-1, height ? "clientHeight" : "clientWidth", [this, height](duk_context* c) {
            Element& element = thisElement(c);
            double size = 0;
            if (&element == m_host.document().documentElement()) {
                const CoreGraphics::Size& view = m_host.settings().viewport;
                size = height ? view.height : view.width;
            } else if (auto box = m_host.clientBoxOf(element)) {
                size = std::round(height ? box->height() : box->width());
            }
            duk_push_number(c, size);
            return duk_ret_t(1);
        });
    }
    // A picture's own size, whatever size it is laid out or drawn at: 0 until it came (other
    // elements have none).
    for (bool height : {false, true}) {
        accessor(-1, height ? "naturalHeight" : "naturalWidth", [this, height](duk_context* c) {
            Element& element = thisElement(c);
            if (!element.hasTag("img")) {
                duk_push_undefined(c);
                return duk_ret_t(1);
            }
            auto size = m_host.naturalSizeOf(element);
            duk_push_number(c, size ? (height ? size->height : size->width) : 0.0);
            return duk_ret_t(1);
        });
    }
    // offsetLeft and offsetTop are measured from the offset parent; from the body they are the
    // box's place in the page, as browsers measure them. Nothing is positioned in this layout,
    // so the offset parent is the body, for every element that takes room but the root and the
    // body themselves.
    accessor(-1, "offsetParent", [this](duk_context* c) {
        Element& element = thisElement(c);
        Element* body = m_host.document().body();
        bool none = &element == body || !element.parentElement() || !m_host.frameOf(element);
        pushNode(none ? nullptr : body);
        return duk_ret_t(1);
    });
    methods({
        // The border box as shown (through its transforms) in the viewport's coordinates (the
        // page's less its scroll), not rounded; all zeros for an element that takes no room.
        {"getBoundingClientRect", 0,
         [this](duk_context* c) {
             CoreGraphics::Rect box;
             if (auto frame = m_host.shownBoxOf(thisElement(c))) {
                 CoreGraphics::Point scroll = m_host.scrollPosition();
                 box = {frame->origin.x - scroll.x, frame->origin.y - scroll.y, frame->size.width,
                        frame->size.height};
             }
             pushClientRect(c, box);
             return duk_ret_t(1);
         }},
    });
}

void ScriptBindings::pushClientRect(duk_context* c, const CoreGraphics::Rect& box)
{
    duk_push_object(c);
    const std::pair<const char*, CoreGraphics::Float> sides[] = {
        {"x", box.origin.x},
        {"y", box.origin.y},
        {"width", box.size.width},
        {"height", box.size.height},
        {"top", box.origin.y},
        {"right", box.origin.x + box.size.width},
        {"bottom", box.origin.y + box.size.height},
        {"left", box.origin.x},
    };
    for (const auto& [name, value] : sides) {
        duk_push_number(c, value);
        duk_put_prop_string(c, -2, name);
    }
}

void ScriptBindings::defineAttributeMethods()
{
    methods({
        {"getAttribute", 1,
         [this](duk_context* c) {
             auto value = thisElement(c).attribute(stringArgument(c, 0));
             if (value)
                 pushString(c, *value);
             else
                 duk_push_null(c);
             return duk_ret_t(1);
         }},
        {"setAttribute", 2,
         [this](duk_context* c) {
             std::string name = stringArgument(c, 0);
             thisElement(c).setAttribute(name, stringArgument(c, 1));
             return duk_ret_t(0);
         }},
        {"removeAttribute", 1,
         [this](duk_context* c) {
             thisElement(c).removeAttribute(stringArgument(c, 0));
             return duk_ret_t(0);
         }},
        {"hasAttribute", 1,
         [this](duk_context* c) {
             duk_push_boolean(c, thisElement(c).hasAttribute(stringArgument(c, 0)));
             return duk_ret_t(1);
         }},
    });
}

// What script makes an element do: take markup beside it, be clicked, submit its form.
void ScriptBindings::defineElementActions()
{
    methods({
        // Markup parsed as innerHTML is, put before or after the element or at the start or
        // the end of its children.
        {"insertAdjacentHTML", 2,
         [this](duk_context* c) {
             Element& element = thisElement(c);
             auto keep = element.shared_from_this();
             std::string where = Foundation::asciiLowercase(stringArgument(c, 0));
             bool inside = where == "afterbegin" || where == "beforeend";
             if (!inside && where != "beforebegin" && where != "afterend")
                 throw DomError("SyntaxError", "insertAdjacentHTML: no position " + stringArgument(c, 0));
             Element* context = inside ? &element : element.parentElement();
             if (!context)
                 throw DomError("NoModificationAllowedError",
                                "insertAdjacentHTML: the element has no parent");
             auto fragment = parsedMarkup(m_host, *context, stringArgument(c, 1));
             Node* before = where == "beforebegin"  ? &element
                            : where == "afterbegin" ? element.firstChild()
                            : where == "afterend"   ? element.nextSibling()
                                                    : nullptr;
             context->insertBefore(fragment, before);
             return duk_ret_t(0);
         }},
        {"click", 0,
         [this](duk_context* c) {
             Element& element = thisElement(c);
             auto keep = element.shared_from_this();
             if (fire(&element, "click", true, true))
                 m_host.activate(element, NavigationType::Other);
             return duk_ret_t(0);
         }},
    });
    // form.submit(): the form goes as a submit button would send it, without a submit event.
    method(
        -1, "submit",
        [this](duk_context* c) {
            Element& form = thisElement(c);
            if (!form.hasTag("form"))
                throw DomError("TypeError", "submit is not a function");
            auto keep = form.shared_from_this();
            m_host.submitForm(form);
            return duk_ret_t(0);
        },
        0);
}

void ScriptBindings::installDocument()
{
    duk_push_heapptr(m_context, m_documentProto);
    defineDocumentFacts();
    defineDocumentFactories();
    // An event of one of the DOM's kinds, for its init…Event (EventConstructors).
    method(
        -1, "createEvent", [this](duk_context* c) { return family<EventConstructors>().createEvent(c); }, 1);
    defineLocationAccessor();
    duk_pop(m_context);
}

// The document's elements, title, address, state and cookies.
void ScriptBindings::defineDocumentFacts()
{
    auto element = [this](const char* name, Element* (*pick)(Document&)) {
        accessor(-1, name, [this, pick](duk_context* c) {
            pushNode(pick(thisDocument(c)));
            return duk_ret_t(1);
        });
    };
    element("documentElement", [](Document& document) { return document.documentElement(); });
    element("head", [](Document& document) { return document.head(); });
    element("body", [](Document& document) { return document.body(); });
    accessor(-1, "currentScript", [this](duk_context* c) {
        pushNode(isPageDocument(c) ? m_host.currentScript() : nullptr);
        return duk_ret_t(1);
    });
    accessor(
        -1, "title",
        [this](duk_context* c) {
            pushString(c, thisDocument(c).title());
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            thisDocument(c).setTitle(stringArgument(c, 0));
            return duk_ret_t(0);
        });
    for (const char* name : {"URL", "documentURI"}) {
        accessor(-1, name, [this](duk_context* c) {
            pushString(c, thisDocument(c).url());
            return duk_ret_t(1);
        });
    }
    accessor(-1, "readyState", [this](duk_context* c) {
        duk_push_string(c, readyStateName(thisDocument(c).readyState()));
        return duk_ret_t(1);
    });
    accessor(
        -1, "cookie",
        [this](duk_context* c) {
            // A document made by script has no cookies of its own.
            pushString(c, isPageDocument(c) ? m_host.cookies() : std::string());
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            if (isPageDocument(c))
                m_host.setCookie(stringArgument(c, 0));
            return duk_ret_t(0);
        });
    accessor(-1, "defaultView", [this](duk_context* c) {
        if (isPageDocument(c))
            duk_push_global_object(c);
        else
            duk_push_null(c);
        return duk_ret_t(1);
    });
}

// Finding an element by id, making nodes, and document.write.
void ScriptBindings::defineDocumentFactories()
{
    methods({
        {"getElementById", 1,
         [this](duk_context* c) {
             pushNode(thisDocument(c).elementById(stringArgument(c, 0)));
             return duk_ret_t(1);
         }},
        {"createElement", 1,
         [this](duk_context* c) {
             std::string tag = stringArgument(c, 0);
             if (tag.empty() || tag.find_first_of(" \t\r\n\f<>/=\"'") != std::string::npos)
                 throw DomError("InvalidCharacterError", "The tag name is not a valid name");
             pushNode(thisDocument(c).createElement(tag).get());
             return duk_ret_t(1);
         }},
    });
    for (bool comment : {false, true}) {
        method(
            -1, comment ? "createComment" : "createTextNode",
            [this, comment](duk_context* c) {
                Document& document = thisDocument(c);
                std::string text = stringArgument(c, 0);
                pushNode(comment ? document.createComment(text).get() : document.createTextNode(text).get());
                return duk_ret_t(1);
            },
            1);
    }
    method(
        -1, "createDocumentFragment",
        [this](duk_context* c) {
            auto fragment = std::make_shared<DocumentFragment>(&thisDocument(c));
            pushNode(fragment.get());
            return duk_ret_t(1);
        },
        0);
    for (bool line : {false, true}) {
        method(-1, line ? "writeln" : "write", [this, line](duk_context* c) {
            std::string markup;
            for (duk_idx_t i = 0, count = duk_get_top(c); i < count; ++i)
                markup += stringArgument(c, i);
            if (line)
                markup += '\n';
            if (isPageDocument(c))
                m_host.write(markup);
            return duk_ret_t(0);
        });
    }
}

// A style object is a proxy over a holder of its element's wrapper: every property reads and
// writes the element's inline declarations, so what script stores is what layout reads.
void ScriptBindings::installStyle()
{
    duk_context* c = m_context;
    duk_push_heap_stash(c);
    duk_push_bare_object(c);
    m_styleHandler = duk_get_heapptr(c, -1);
    defineStyleHandler();
    duk_put_prop_string(c, -2, "styleHandler");
    duk_push_bare_object(c);
    void* styleMethods = duk_get_heapptr(c, -1);
    defineStyleMethods();
    duk_put_prop_string(c, -2, "styleMethods");
    duk_pop(c);
    duk_push_heapptr(c, m_elementProto);
    defineStyleAccessor(styleMethods);
    duk_pop(c);
}

Element& ScriptBindings::styleOwner(duk_context* c, duk_idx_t holder) const
{
    duk_get_prop_string(c, holder, HiddenKeys::StyleOwner);
    Node* node = nodeAt(-1);
    duk_pop(c);
    if (!node || !node->isElement())
        throw DomError("TypeError", "Not a style object");
    return static_cast<Element&>(*node);
}

// The proxy's traps: a string key is a property of the element's inline style.
void ScriptBindings::defineStyleHandler()
{
    auto owner = [this](duk_context* c, duk_idx_t holder) -> Element& { return styleOwner(c, holder); };
    methods({
        {"get", 3,
         [owner](duk_context* c) {
             duk_dup(c, 1);
             if (!duk_is_string(c, 1) || duk_has_prop(c, 0)) {
                 duk_dup(c, 1);
                 duk_get_prop(c, 0);
                 return duk_ret_t(1);
             }
             std::string key = stringArgument(c, 1);
             Element& element = owner(c, 0);
             pushString(c, key == "cssText" ? cssText(element)
                                            : canonicalNumbers(element.styleValue(cssName(key))));
             return duk_ret_t(1);
         }},
        {"set", 4,
         [owner](duk_context* c) {
             if (!duk_is_string(c, 1)) {
                 duk_dup(c, 1);
                 duk_dup(c, 2);
                 duk_put_prop(c, 0);
                 duk_push_true(c);
                 return duk_ret_t(1);
             }
             std::string key = stringArgument(c, 1);
             std::string value = duk_is_null_or_undefined(c, 2) ? std::string() : stringArgument(c, 2);
             Element& element = owner(c, 0);
             if (key == "cssText")
                 element.setAttribute("style", value);
             else
                 element.setStyleValue(cssName(key), value);
             duk_push_true(c);
             return duk_ret_t(1);
         }},
    });
}

// setProperty, getPropertyValue and removeProperty, on the style object's prototype.
void ScriptBindings::defineStyleMethods()
{
    auto ofThis = [this](duk_context* c) -> Element& {
        duk_push_this(c);
        Element& element = styleOwner(c, -1);
        duk_pop(c);
        return element;
    };
    methods({
        {"setProperty", 2,
         [ofThis](duk_context* c) {
             std::string name = stringArgument(c, 0);
             ofThis(c).setStyleValue(name, stringArgument(c, 1));
             return duk_ret_t(0);
         }},
        {"getPropertyValue", 1,
         [ofThis](duk_context* c) {
             pushString(c, canonicalNumbers(ofThis(c).styleValue(stringArgument(c, 0))));
             return duk_ret_t(1);
         }},
        {"removeProperty", 1,
         [ofThis](duk_context* c) {
             ofThis(c).setStyleValue(stringArgument(c, 0), "");
             return duk_ret_t(0);
         }},
    });
}

// element.style: the element's style object, made on first use and kept on its wrapper.
void ScriptBindings::defineStyleAccessor(void* styleMethods)
{
    accessor(-1, "style", [this, styleMethods](duk_context* c) {
        thisElement(c);
        duk_push_this(c);
        if (!duk_get_prop_string(c, -1, HiddenKeys::Style)) {
            duk_pop(c);
            duk_push_bare_object(c);
            duk_push_heapptr(c, styleMethods);
            duk_set_prototype(c, -2);
            duk_dup(c, -2);
            duk_put_prop_string(c, -2, HiddenKeys::StyleOwner);
            duk_push_heapptr(c, m_styleHandler);
            duk_push_proxy(c, 0);
            duk_dup(c, -1);
            duk_put_prop_string(c, -3, HiddenKeys::Style);
        }
        return duk_ret_t(1);
    });
}

} // namespace WebKit
