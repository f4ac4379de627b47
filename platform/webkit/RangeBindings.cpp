// Ranges in the page's script bindings (document.createRange, new Range): a start and an end,
// each a node and an offset in it (children of an element, UTF-16 units of text), enough for
// what creatives and their libraries do with one: select a node or its contents, ask where it
// is on the screen (getBoundingClientRect, getClientRects), read its text, insert a node at its
// start, and parse markup in its context (createContextualFragment, whose scripts run once the
// fragment is put into the document, unlike innerHTML's). A range is not moved by later changes
// of the tree; an offset past its node's end counts as its end.
#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <unordered_map>

namespace WebKit {

namespace {

constexpr const char* StartKey = DUK_HIDDEN_SYMBOL("start");
constexpr const char* StartOffsetKey = DUK_HIDDEN_SYMBOL("startOffset");
constexpr const char* EndKey = DUK_HIDDEN_SYMBOL("end");
constexpr const char* EndOffsetKey = DUK_HIDDEN_SYMBOL("endOffset");

bool isCharacterData(const Node& node)
{
    return node.type() == Node::Type::Text || node.type() == Node::Type::Comment;
}

// A boundary's node's length: its children, or its text's UTF-16 units.
size_t lengthOf(const Node& node)
{
    return isCharacterData(node) ? Foundation::utf16Length(static_cast<const Text&>(node).data())
                                 : node.children().size();
}

struct Boundary {
    Node* node = nullptr;
    size_t offset = 0;
};

// The nodes under a root in tree order, each with its place and the place after everything
// inside it, so boundaries and nodes compare by number.
class TreeOrder {
public:
    explicit TreeOrder(Node& root)
    {
        std::vector<std::pair<Node*, size_t>> stack{{&root, 0}};
        m_first[&root] = m_nodes.size();
        m_nodes.push_back(&root);
        while (!stack.empty()) {
            auto& [parent, index] = stack.back();
            if (index == parent->children().size()) {
                m_after[parent] = m_nodes.size();
                stack.pop_back();
                continue;
            }
            Node* child = parent->children()[index++].get();
            m_first[child] = m_nodes.size();
            m_nodes.push_back(child);
            stack.emplace_back(child, 0);
        }
    }
    size_t first(Node* node) const { return m_first.at(node); }
    size_t after(Node* node) const { return m_after.at(node); }
    // Where a boundary stands among the places: before the child at its offset (after the
    // container's last descendant past its end), or at a text itself.
    size_t place(const Boundary& boundary) const
    {
        if (isCharacterData(*boundary.node))
            return first(boundary.node);
        const auto& children = boundary.node->children();
        return boundary.offset < children.size() ? first(children[boundary.offset].get())
                                                 : after(boundary.node);
    }
    const std::vector<Node*>& nodes() const { return m_nodes; }

private:
    std::vector<Node*> m_nodes;
    std::unordered_map<Node*, size_t> m_first, m_after;
};

// The deepest node holding both.
Node* commonAncestor(Node* a, Node* b)
{
    for (Node* node = a; node; node = node->parent())
        if (node->contains(b))
            return node;
    return nullptr;
}

} // namespace

void ScriptBindings::installRanges()
{
    duk_context* c = m_context;
    auto boundary = [this](duk_context* c, duk_idx_t range, bool start) {
        range = duk_normalize_index(c, range);
        duk_get_prop_string(c, range, start ? StartKey : EndKey);
        Node* node = nodeAt(-1);
        duk_get_prop_string(c, range, start ? StartOffsetKey : EndOffsetKey);
        double offset = duk_to_number(c, -1);
        duk_pop_2(c);
        if (!node)
            duk_error_raw(c, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__, "Illegal invocation");
        return Boundary{node, std::min(size_t(offset), lengthOf(*node))};
    };
    auto thisBoundary = [boundary](duk_context* c, bool start) {
        duk_push_this(c);
        Boundary found = boundary(c, -1, start);
        duk_pop(c);
        return found;
    };
    auto put = [this](duk_context* c, duk_idx_t range, bool start, const Boundary& at) {
        range = duk_normalize_index(c, range);
        pushNode(at.node);
        duk_put_prop_string(c, range, start ? StartKey : EndKey);
        duk_push_number(c, double(at.offset));
        duk_put_prop_string(c, range, start ? StartOffsetKey : EndOffsetKey);
    };
    // Sets a boundary of the range `this` is; the other one follows when they would cross or
    // stand in different trees.
    auto set = [boundary, put](duk_context* c, bool start, Node& node, size_t offset) {
        if (offset > lengthOf(node))
            throw DomError("IndexSizeError", "There is no child at offset " + std::to_string(offset) + ".");
        duk_push_this(c);
        Boundary mine{&node, offset}, other = boundary(c, -1, !start);
        put(c, -1, start, mine);
        bool crossed = true;
        if (Node* root = commonAncestor(&node, other.node)) {
            TreeOrder order(*root);
            size_t here = order.place(mine), there = order.place(other);
            if (here == there && other.node == &node)
                crossed = start ? offset > other.offset : offset < other.offset;
            else
                crossed = start ? here > there : here < there;
        }
        if (crossed)
            put(c, -1, !start, mine);
        duk_pop(c);
    };
    auto parentPlace = [](Node& node) -> std::pair<Node*, size_t> {
        if (!node.parent())
            throw DomError("InvalidNodeTypeError", "The node has no parent.");
        return {node.parent(), node.indexInParent()};
    };
    // A new range collapsed at a boundary.
    auto pushRange = [put](duk_context* c, void* prototype, const Boundary& at) {
        duk_push_object(c);
        duk_push_heapptr(c, prototype);
        duk_set_prototype(c, -2);
        put(c, -1, true, at);
        put(c, -1, false, at);
    };
    // What the range holds, in tree order: the nodes wholly inside it, and the texts it takes
    // only part of (where it starts or ends) with the part.
    struct Held {
        Node* node;
        bool whole;
    };
    auto held = [thisBoundary](duk_context* c) {
        Boundary start = thisBoundary(c, true), end = thisBoundary(c, false);
        std::vector<Held> found;
        Node* root = commonAncestor(start.node, end.node);
        if (!root)
            return found;
        TreeOrder order(*root);
        size_t from = order.place(start), to = order.place(end);
        for (Node* node : order.nodes()) {
            size_t first = order.first(node);
            if (node == start.node || node == end.node) {
                if (isCharacterData(*node))
                    found.push_back({node, false});
            } else if (first >= from && order.after(node) <= to && first < to) {
                found.push_back({node, true});
            }
        }
        return found;
    };

    duk_push_heap_stash(c);
    duk_push_object(c);
    void* rangeProto = duk_get_heapptr(c, -1);
    for (bool start : {true, false}) {
        accessor(-1, start ? "startContainer" : "endContainer", [this, thisBoundary, start](duk_context* c) {
            pushNode(thisBoundary(c, start).node);
            return duk_ret_t(1);
        });
        accessor(-1, start ? "startOffset" : "endOffset", [thisBoundary, start](duk_context* c) {
            duk_push_number(c, double(thisBoundary(c, start).offset));
            return duk_ret_t(1);
        });
    }
    accessor(-1, "collapsed", [thisBoundary](duk_context* c) {
        Boundary start = thisBoundary(c, true), end = thisBoundary(c, false);
        duk_push_boolean(c, start.node == end.node && start.offset == end.offset);
        return duk_ret_t(1);
    });
    accessor(-1, "commonAncestorContainer", [this, thisBoundary](duk_context* c) {
        pushNode(commonAncestor(thisBoundary(c, true).node, thisBoundary(c, false).node));
        return duk_ret_t(1);
    });
    for (bool start : {true, false}) {
        method(
            -1, start ? "setStart" : "setEnd",
            [this, set, start](duk_context* c) {
                Node& node = requireNode(c, 0);
                double offset = duk_to_number(c, 1);
                set(c, start, node, offset >= 0 && offset < 4e9 ? size_t(offset) : SIZE_MAX);
                return duk_ret_t(0);
            },
            2);
        for (bool before : {true, false}) {
            std::string name = std::string(start ? "setStart" : "setEnd") + (before ? "Before" : "After");
            method(
                -1, name.c_str(),
                [this, set, parentPlace, start, before](duk_context* c) {
                    auto [parent, index] = parentPlace(requireNode(c, 0));
                    set(c, start, *parent, before ? index : index + 1);
                    return duk_ret_t(0);
                },
                1);
        }
    }
    methods({
        {"selectNode", 1,
         [this, set, parentPlace](duk_context* c) {
             auto [parent, index] = parentPlace(requireNode(c, 0));
             set(c, true, *parent, index);
             set(c, false, *parent, index + 1);
             return duk_ret_t(0);
         }},
        {"selectNodeContents", 1,
         [this, set](duk_context* c) {
             Node& node = requireNode(c, 0);
             set(c, true, node, 0);
             set(c, false, node, lengthOf(node));
             return duk_ret_t(0);
         }},
        {"collapse", 1,
         [thisBoundary, put](duk_context* c) {
             Boundary keep = thisBoundary(c, duk_to_boolean(c, 0));
             duk_push_this(c);
             put(c, -1, true, keep);
             put(c, -1, false, keep);
             return duk_ret_t(0);
         }},
        {"cloneRange", 0,
         [pushRange, thisBoundary, put, rangeProto](duk_context* c) {
             pushRange(c, rangeProto, thisBoundary(c, true));
             put(c, -1, false, thisBoundary(c, false));
             return duk_ret_t(1);
         }},
        {"detach", 0, [](duk_context*) { return duk_ret_t(0); }},
        // Markup parsed as the content of the start's element (the body for a document), as
        // nodes of its document; its scripts run once they are put into the page's document.
        {"createContextualFragment", 1,
         [this, thisBoundary](duk_context* c) {
             Node* node = thisBoundary(c, true).node;
             Element* context = node->isElement() ? static_cast<Element*>(node) : node->parentElement();
             Document& document =
                 node->type() == Node::Type::Document ? static_cast<Document&>(*node) : *node->document();
             std::shared_ptr<Element> body;
             if (!context || context->hasTag("html")) {
                 body = document.createElement("body");
                 context = body.get();
             }
             auto fragment = HtmlParser::parseFragment(stringArgument(c, 0), *context, scriptParseLimits());
             if (!fragment)
                 throw DomError("RangeError", "The markup needs more than the parser may take");
             pushNode(fragment.get());
             return duk_ret_t(1);
         }},
        // A node put in at the start: into the start's children, or, at a text, into its parent
        // after the part of the text before the start (the rest split into a text of its own).
        {"insertNode", 1,
         [this, thisBoundary](duk_context* c) {
             Node& node = requireNode(c, 0);
             Boundary start = thisBoundary(c, true);
             if (!isCharacterData(*start.node)) {
                 const auto& children = start.node->children();
                 Node* before = start.offset < children.size() ? children[start.offset].get() : nullptr;
                 start.node->insertBefore(node.shared_from_this(), before);
                 return duk_ret_t(0);
             }
             auto& text = static_cast<Text&>(*start.node);
             Node* parent = text.parent();
             if (!parent)
                 throw DomError("HierarchyRequestError", "The range starts in a text without a parent.");
             auto keep = text.shared_from_this();
             std::string rest = Foundation::substringFromUTF16(text.data(), start.offset);
             Node* after = text.nextSibling();
             if (!rest.empty()) {
                 text.setData(Foundation::substringToUTF16(text.data(), start.offset));
                 auto tail = parent->insertBefore(text.type() == Node::Type::Comment
                                                      ? text.document()->createComment(rest)
                                                      : text.document()->createTextNode(rest),
                                                  after);
                 after = tail.get();
             }
             parent->insertBefore(node.shared_from_this(), after);
             return duk_ret_t(0);
         }},
        {"toString", 0,
         [held, thisBoundary](duk_context* c) {
             Boundary start = thisBoundary(c, true), end = thisBoundary(c, false);
             std::string text;
             for (const Held& part : held(c)) {
                 if (part.node->type() != Node::Type::Text)
                     continue;
                 const std::string& data = static_cast<Text&>(*part.node).data();
                 size_t from = part.node == start.node ? start.offset : 0;
                 size_t to = part.node == end.node ? end.offset : Foundation::utf16Length(data);
                 if (to > from)
                     text += Foundation::substringUTF16(data, from, to - from);
             }
             pushString(c, text);
             return duk_ret_t(1);
         }},
    });
    // Where the range shows: the boxes of the elements it holds and of the elements whose text it
    // takes, in the viewport's coordinates.
    auto rects = [this, held, thisBoundary](duk_context* c) {
        std::vector<CoreGraphics::Rect> found;
        if (!m_host.document().isConnected(*thisBoundary(c, true).node))
            return found;
        CoreGraphics::Point scroll = m_host.scrollPosition();
        for (const Held& part : held(c)) {
            Element* element = part.node->isElement()                  ? static_cast<Element*>(part.node)
                               : part.node->type() == Node::Type::Text ? part.node->parentElement()
                                                                       : nullptr;
            if (!element)
                continue;
            if (auto frame = m_host.frameOf(*element)) {
                CoreGraphics::Rect box{frame->origin.x - scroll.x, frame->origin.y - scroll.y,
                                       frame->size.width, frame->size.height};
                if (std::find(found.begin(), found.end(), box) == found.end())
                    found.push_back(box);
            }
        }
        return found;
    };
    methods({
        {"getBoundingClientRect", 0,
         [rects](duk_context* c) {
             auto boxes = rects(c);
             CoreGraphics::Rect all;
             for (size_t i = 0; i < boxes.size(); ++i) {
                 if (i == 0) {
                     all = boxes[i];
                     continue;
                 }
                 CoreGraphics::Float left = std::min(all.minX(), boxes[i].minX()),
                                     top = std::min(all.minY(), boxes[i].minY()),
                                     right = std::max(all.maxX(), boxes[i].maxX()),
                                     bottom = std::max(all.maxY(), boxes[i].maxY());
                 all = {left, top, right - left, bottom - top};
             }
             pushClientRect(c, all);
             return duk_ret_t(1);
         }},
        {"getClientRects", 0,
         [rects](duk_context* c) {
             auto boxes = rects(c);
             duk_push_array(c);
             for (size_t i = 0; i < boxes.size(); ++i) {
                 pushClientRect(c, boxes[i]);
                 duk_put_prop_index(c, -2, duk_uarridx_t(i));
             }
             return duk_ret_t(1);
         }},
    });
    duk_put_prop_string(c, -2, "rangeProto");
    duk_pop(c);

    // document.createRange() and new Range(): collapsed at the start of the page's document.
    duk_push_heapptr(c, m_documentProto);
    method(
        -1, "createRange",
        [this, pushRange, rangeProto](duk_context* c) {
            pushRange(c, rangeProto, Boundary{&thisDocument(c), 0});
            return duk_ret_t(1);
        },
        0);
    duk_pop(c);
    duk_push_global_object(c);
    method(
        -1, "Range",
        [this, pushRange, rangeProto](duk_context* c) {
            if (!duk_is_constructor_call(c))
                duk_error_raw(c, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__,
                              "Please use the 'new' operator: Range cannot be called as a function");
            pushRange(c, rangeProto, Boundary{&m_host.document(), 0});
            return duk_ret_t(1);
        },
        0);
    duk_get_prop_string(c, -1, "Range");
    duk_push_heapptr(c, rangeProto);
    duk_put_prop_string(c, -2, "prototype");
    duk_pop_2(c);
}

} // namespace WebKit
