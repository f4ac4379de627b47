#include "platform/webkit/detail/RangeBindings.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <unordered_map>

namespace WebKit {

namespace {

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

// A boundary of the range at `range`.
Boundary boundaryOf(ScriptBindings& bindings, duk_context* c, duk_idx_t range, bool start)
{
    range = duk_normalize_index(c, range);
    duk_get_prop_string(c, range, start ? HiddenKeys::RangeStart : HiddenKeys::RangeEnd);
    Node* node = bindings.nodeAt(-1);
    duk_get_prop_string(c, range, start ? HiddenKeys::RangeStartOffset : HiddenKeys::RangeEndOffset);
    double offset = duk_to_number(c, -1);
    duk_pop_2(c);
    if (!node)
        throw DomError("TypeError", "Illegal invocation");
    return Boundary{node, std::min(size_t(offset), lengthOf(*node))};
}

Boundary thisBoundary(ScriptBindings& bindings, duk_context* c, bool start)
{
    duk_push_this(c);
    Boundary found = boundaryOf(bindings, c, -1, start);
    duk_pop(c);
    return found;
}

void putBoundary(ScriptBindings& bindings, duk_context* c, duk_idx_t range, bool start, const Boundary& at)
{
    range = duk_normalize_index(c, range);
    bindings.pushNode(at.node);
    duk_put_prop_string(c, range, start ? HiddenKeys::RangeStart : HiddenKeys::RangeEnd);
    duk_push_number(c, double(at.offset));
    duk_put_prop_string(c, range, start ? HiddenKeys::RangeStartOffset : HiddenKeys::RangeEndOffset);
}

// Sets a boundary of the range `this` is; the other one follows when they would cross or stand in
// different trees.
void setBoundary(ScriptBindings& bindings, duk_context* c, bool start, Node& node, size_t offset)
{
    if (offset > lengthOf(node))
        throw DomError("IndexSizeError", "There is no child at offset " + std::to_string(offset) + ".");
    duk_push_this(c);
    Boundary mine{&node, offset}, other = boundaryOf(bindings, c, -1, !start);
    putBoundary(bindings, c, -1, start, mine);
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
        putBoundary(bindings, c, -1, !start, mine);
    duk_pop(c);
}

std::pair<Node*, size_t> parentPlace(Node& node)
{
    if (!node.parent())
        throw DomError("InvalidNodeTypeError", "The node has no parent.");
    return {node.parent(), node.indexInParent()};
}

// A new range collapsed at a boundary.
void pushRange(ScriptBindings& bindings, duk_context* c, void* prototype, const Boundary& at)
{
    duk_push_object(c);
    duk_push_heapptr(c, prototype);
    duk_set_prototype(c, -2);
    putBoundary(bindings, c, -1, true, at);
    putBoundary(bindings, c, -1, false, at);
}

// What the range holds, in tree order: the nodes wholly inside it, and the texts it takes only part
// of (where it starts or ends) with the part.
struct Held {
    Node* node;
    bool whole;
};

std::vector<Held> heldBy(ScriptBindings& bindings, duk_context* c)
{
    Boundary start = thisBoundary(bindings, c, true), end = thisBoundary(bindings, c, false);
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
}

// Where the range shows: the boxes of the elements it holds and of the elements whose text it
// takes, in the viewport's coordinates.
std::vector<CoreGraphics::Rect> rectsOf(ScriptBindings& bindings, duk_context* c)
{
    std::vector<CoreGraphics::Rect> found;
    if (!bindings.host().document().isConnected(*thisBoundary(bindings, c, true).node))
        return found;
    CoreGraphics::Point scroll = bindings.host().scrollPosition();
    for (const Held& part : heldBy(bindings, c)) {
        Element* element = part.node->isElement()                  ? static_cast<Element*>(part.node)
                           : part.node->type() == Node::Type::Text ? part.node->parentElement()
                                                                   : nullptr;
        if (!element)
            continue;
        if (auto frame = bindings.host().frameOf(*element)) {
            CoreGraphics::Rect box{frame->origin.x - scroll.x, frame->origin.y - scroll.y, frame->size.width,
                                   frame->size.height};
            if (std::find(found.begin(), found.end(), box) == found.end())
                found.push_back(box);
        }
    }
    return found;
}

template <bool Start> duk_ret_t container(RangeBindings& range, duk_context* c)
{
    range.bindings().pushNode(thisBoundary(range.bindings(), c, Start).node);
    return 1;
}

template <bool Start> duk_ret_t offset(RangeBindings& range, duk_context* c)
{
    duk_push_number(c, double(thisBoundary(range.bindings(), c, Start).offset));
    return 1;
}

duk_ret_t collapsed(RangeBindings& range, duk_context* c)
{
    Boundary start = thisBoundary(range.bindings(), c, true), end = thisBoundary(range.bindings(), c, false);
    duk_push_boolean(c, start.node == end.node && start.offset == end.offset);
    return 1;
}

duk_ret_t commonAncestorContainer(RangeBindings& range, duk_context* c)
{
    ScriptBindings& bindings = range.bindings();
    bindings.pushNode(
        commonAncestor(thisBoundary(bindings, c, true).node, thisBoundary(bindings, c, false).node));
    return 1;
}

constexpr ScriptBindings::AccessorOf<RangeBindings> RangeAccessors[] = {
    {"startContainer", container<true>, nullptr},
    {"startOffset", offset<true>, nullptr},
    {"endContainer", container<false>, nullptr},
    {"endOffset", offset<false>, nullptr},
    {"collapsed", collapsed, nullptr},
    {"commonAncestorContainer", commonAncestorContainer, nullptr},
};

template <bool Start> duk_ret_t setAt(RangeBindings& range, duk_context* c)
{
    Node& node = range.bindings().requireNode(c, 0);
    double offset = duk_to_number(c, 1);
    setBoundary(range.bindings(), c, Start, node, offset >= 0 && offset < 4e9 ? size_t(offset) : SIZE_MAX);
    return 0;
}

template <bool Start, bool Before> duk_ret_t setBeside(RangeBindings& range, duk_context* c)
{
    auto [parent, index] = parentPlace(range.bindings().requireNode(c, 0));
    setBoundary(range.bindings(), c, Start, *parent, Before ? index : index + 1);
    return 0;
}

duk_ret_t selectNode(RangeBindings& range, duk_context* c)
{
    auto [parent, index] = parentPlace(range.bindings().requireNode(c, 0));
    setBoundary(range.bindings(), c, true, *parent, index);
    setBoundary(range.bindings(), c, false, *parent, index + 1);
    return 0;
}

duk_ret_t selectNodeContents(RangeBindings& range, duk_context* c)
{
    Node& node = range.bindings().requireNode(c, 0);
    setBoundary(range.bindings(), c, true, node, 0);
    setBoundary(range.bindings(), c, false, node, lengthOf(node));
    return 0;
}

duk_ret_t collapse(RangeBindings& range, duk_context* c)
{
    Boundary keep = thisBoundary(range.bindings(), c, duk_to_boolean(c, 0));
    duk_push_this(c);
    putBoundary(range.bindings(), c, -1, true, keep);
    putBoundary(range.bindings(), c, -1, false, keep);
    return 0;
}

duk_ret_t cloneRange(RangeBindings& range, duk_context* c)
{
    pushRange(range.bindings(), c, range.prototype(), thisBoundary(range.bindings(), c, true));
    putBoundary(range.bindings(), c, -1, false, thisBoundary(range.bindings(), c, false));
    return 1;
}

duk_ret_t detach(RangeBindings&, duk_context*)
{
    return 0;
}

// Markup parsed as the content of the start's element (the body for a document), as nodes of its
// document; its scripts run once they are put into the page's document.
duk_ret_t createContextualFragment(RangeBindings& range, duk_context* c)
{
    Node* node = thisBoundary(range.bindings(), c, true).node;
    Element* context = node->isElement() ? static_cast<Element*>(node) : node->parentElement();
    Document& document =
        node->type() == Node::Type::Document ? static_cast<Document&>(*node) : *node->document();
    std::shared_ptr<Element> body;
    if (!context || context->hasTag("html")) {
        body = document.createElement("body");
        context = body.get();
    }
    auto fragment = HtmlParser::parseFragment(ScriptBindings::stringArgument(c, 0), *context,
                                              range.bindings().scriptParseLimits());
    if (!fragment)
        throw DomError("RangeError", "The markup needs more than the parser may take");
    range.bindings().pushNode(fragment.get());
    return 1;
}

// A node put in at the start: into the start's children, or, at a text, into its parent after the
// part of the text before the start (the rest split into a text of its own).
duk_ret_t insertNode(RangeBindings& range, duk_context* c)
{
    Node& node = range.bindings().requireNode(c, 0);
    Boundary start = thisBoundary(range.bindings(), c, true);
    if (!isCharacterData(*start.node)) {
        const auto& children = start.node->children();
        Node* before = start.offset < children.size() ? children[start.offset].get() : nullptr;
        start.node->insertBefore(node.shared_from_this(), before);
        return 0;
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
        auto tail =
            parent->insertBefore(text.type() == Node::Type::Comment ? text.document()->createComment(rest)
                                                                    : text.document()->createTextNode(rest),
                                 after);
        after = tail.get();
    }
    parent->insertBefore(node.shared_from_this(), after);
    return 0;
}

duk_ret_t toString(RangeBindings& range, duk_context* c)
{
    Boundary start = thisBoundary(range.bindings(), c, true), end = thisBoundary(range.bindings(), c, false);
    std::string text;
    for (const Held& part : heldBy(range.bindings(), c)) {
        if (part.node->type() != Node::Type::Text)
            continue;
        const std::string& data = static_cast<Text&>(*part.node).data();
        size_t from = part.node == start.node ? start.offset : 0;
        size_t to = part.node == end.node ? end.offset : Foundation::utf16Length(data);
        if (to > from)
            text += Foundation::substringUTF16(data, from, to - from);
    }
    ScriptBindings::pushString(c, text);
    return 1;
}

duk_ret_t boundingClientRect(RangeBindings& range, duk_context* c)
{
    auto boxes = rectsOf(range.bindings(), c);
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
    ScriptBindings::pushClientRect(c, all);
    return 1;
}

duk_ret_t clientRects(RangeBindings& range, duk_context* c)
{
    auto boxes = rectsOf(range.bindings(), c);
    duk_push_array(c);
    for (size_t i = 0; i < boxes.size(); ++i) {
        ScriptBindings::pushClientRect(c, boxes[i]);
        duk_put_prop_index(c, -2, duk_uarridx_t(i));
    }
    return 1;
}

constexpr ScriptBindings::MethodOf<RangeBindings> RangeMethods[] = {
    {"setStart", 2, setAt<true>},
    {"setStartBefore", 1, setBeside<true, true>},
    {"setStartAfter", 1, setBeside<true, false>},
    {"setEnd", 2, setAt<false>},
    {"setEndBefore", 1, setBeside<false, true>},
    {"setEndAfter", 1, setBeside<false, false>},
    {"selectNode", 1, selectNode},
    {"selectNodeContents", 1, selectNodeContents},
    {"collapse", 1, collapse},
    {"cloneRange", 0, cloneRange},
    {"detach", 0, detach},
    {"createContextualFragment", 1, createContextualFragment},
    {"insertNode", 1, insertNode},
    {"toString", 0, toString},
    {"getBoundingClientRect", 0, boundingClientRect},
    {"getClientRects", 0, clientRects},
};

// document.createRange() and new Range(): collapsed at the start of the page's document.
duk_ret_t createRange(RangeBindings& range, duk_context* c)
{
    pushRange(range.bindings(), c, range.prototype(), Boundary{&range.bindings().thisDocument(c), 0});
    return 1;
}

duk_ret_t constructRange(RangeBindings& range, duk_context* c)
{
    if (!duk_is_constructor_call(c))
        throw DomError("TypeError", "Please use the 'new' operator: Range cannot be called as a function");
    pushRange(range.bindings(), c, range.prototype(), Boundary{&range.bindings().host().document(), 0});
    return 1;
}

constexpr ScriptBindings::MethodOf<RangeBindings> DocumentMethods[] = {{"createRange", 0, createRange}};
constexpr ScriptBindings::MethodOf<RangeBindings> WindowMethods[] = {{"Range", 0, constructRange}};

} // namespace

void RangeBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    m_prototype = m_bindings.stashObject("rangeProto");
    m_bindings.accessors(*this, RangeAccessors);
    m_bindings.methods(*this, RangeMethods);
    duk_pop(c);

    duk_push_heapptr(c, m_bindings.documentPrototype());
    m_bindings.methods(*this, DocumentMethods);
    duk_pop(c);
    duk_push_global_object(c);
    m_bindings.methods(*this, WindowMethods);
    duk_get_prop_string(c, -1, "Range");
    duk_push_heapptr(c, m_prototype);
    duk_put_prop_string(c, -2, "prototype");
    duk_pop_2(c);
}

} // namespace WebKit
