#include "platform/webkit/Node.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"

#include <algorithm>
#include <functional>

namespace WebKit {

Node::Node(Type type, Document* document)
    : m_type(type), m_document(document),
      // A document starts the total its nodes share (it is not made yet when this runs for it).
      m_byteTotal(!document                              ? nullptr
                  : static_cast<Node*>(document) == this ? std::make_shared<size_t>(0)
                                                         : document->m_byteTotal)
{
}

void Node::countBytes(size_t bytes)
{
    if (m_byteTotal)
        *m_byteTotal = *m_byteTotal - m_bytes + bytes;
    m_bytes = bytes;
}

size_t Node::heapBytes(const std::string& text)
{
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

Node::~Node()
{
    countBytes(0);
    // Children that die with this node give their own children up first, so a deep tree is
    // taken down in a loop instead of one destructor call per level of nesting.
    std::vector<std::shared_ptr<Node>> dying = std::move(m_children);
    m_children.clear();
    while (!dying.empty()) {
        std::shared_ptr<Node> node = std::move(dying.back());
        dying.pop_back();
        node->m_parent = nullptr;
        if (node.use_count() == 1) {
            for (auto& child : node->m_children)
                dying.push_back(std::move(child));
            node->m_children.clear();
        }
    }
}

Element* Node::parentElement() const
{
    return m_parent && m_parent->isElement() ? static_cast<Element*>(m_parent) : nullptr;
}

size_t Node::indexInParent() const
{
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& node) { return node.get() == this; });
    return static_cast<size_t>(it - siblings.begin());
}

Node* Node::previousSibling() const
{
    if (!m_parent)
        return nullptr;
    size_t index = indexInParent();
    return index == 0 ? nullptr : m_parent->m_children[index - 1].get();
}

Node* Node::nextSibling() const
{
    if (!m_parent)
        return nullptr;
    size_t index = indexInParent() + 1;
    return index < m_parent->m_children.size() ? m_parent->m_children[index].get() : nullptr;
}

bool Node::contains(const Node* other) const
{
    for (; other; other = other->m_parent)
        if (other == this)
            return true;
    return false;
}

unsigned Node::compareDocumentPosition(const Node& other) const
{
    if (&other == this)
        return 0;
    std::vector<const Node*> mine, theirs; // each node up to its root
    for (const Node* node = this; node; node = node->m_parent)
        mine.push_back(node);
    for (const Node* node = &other; node; node = node->m_parent)
        theirs.push_back(node);
    if (mine.back() != theirs.back())
        return Disconnected | ImplementationSpecific |
               (std::less<const Node*>()(theirs.back(), mine.back()) ? Preceding : Following);
    // Down from the root while the two paths agree: what follows on each is where they part.
    size_t i = mine.size() - 1, j = theirs.size() - 1;
    while (i > 0 && j > 0 && mine[i - 1] == theirs[j - 1]) {
        --i;
        --j;
    }
    if (i == 0)
        return ContainedBy | Following;
    if (j == 0)
        return Contains | Preceding;
    return theirs[j - 1]->indexInParent() < mine[i - 1]->indexInParent() ? Preceding : Following;
}

std::shared_ptr<Node> Node::cloneNode(bool deep, const std::function<bool()>& stop) const
{
    // How many nodes are copied between two questions to `stop`.
    constexpr size_t NodesBetweenChecks = 256;
    std::shared_ptr<Node> copy = cloneSelf();
    if (!deep)
        return copy;
    // Each copied parent gets its children's copies at once, in order; the walk keeps its own
    // stack, as a tree built by script may be deeper than recursion could go.
    std::vector<std::pair<const Node*, Node*>> stack{{this, copy.get()}};
    size_t copied = 0;
    while (!stack.empty()) {
        auto [from, to] = stack.back();
        stack.pop_back();
        to->m_children.reserve(from->m_children.size());
        for (const auto& child : from->m_children) {
            if (stop && ++copied % NodesBetweenChecks == 0 && stop())
                return nullptr;
            std::shared_ptr<Node> childCopy = child->cloneSelf();
            childCopy->m_parent = to;
            to->m_children.push_back(childCopy);
            if (!child->m_children.empty())
                stack.emplace_back(child.get(), childCopy.get());
        }
    }
    return copy;
}

void Node::countWith(const Node& other)
{
    size_t bytes = m_bytes;
    countBytes(0);
    m_byteTotal = other.m_byteTotal;
    countBytes(bytes);
}

void Node::adopt(Node& child)
{
    // A tree's nodes all belong to one document, so its root tells whether anything moves.
    if (child.m_document == m_document)
        return;
    child.forEachInclusive([this](Node& node) {
        if (node.m_byteTotal != m_byteTotal)
            node.countWith(*this);
        node.m_document = m_document;
        return true;
    });
}

void Node::checkInsertion(const Node& child, const Node* reference) const
{
    if (m_type == Type::Text || m_type == Type::Comment)
        throw DomError("HierarchyRequestError", "Text and comments have no children");
    if (child.m_type == Type::Document)
        throw DomError("HierarchyRequestError", "A document cannot be inserted");
    // A node without children is an ancestor of none: the walk up from here is spared for the
    // new nodes the parser and scripts insert.
    if (&child == this || (!child.m_children.empty() && child.contains(this)))
        throw DomError("HierarchyRequestError", "A node cannot be inserted inside itself");
    if (reference && reference->m_parent != this)
        throw DomError("NotFoundError", "The reference node is not a child of this node");
}

void Node::insertAt(size_t index, const std::shared_ptr<Node>& child)
{
    adopt(*child);
    child->m_parent = this;
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    if (m_document && m_document->observer() && m_document->isConnected(*this))
        m_document->observer()->nodeInserted(*child);
}

std::shared_ptr<Node> Node::appendChild(std::shared_ptr<Node> child)
{
    return insertBefore(std::move(child), nullptr);
}

std::shared_ptr<Node> Node::insertBefore(std::shared_ptr<Node> child, Node* reference)
{
    if (!child)
        throw DomError("TypeError", "No node to insert");
    checkInsertion(*child, reference);
    if (reference == child.get())
        reference = child->nextSibling();
    if (child->m_type == Type::Fragment) {
        auto moved = child->m_children;
        child->removeAllChildren();
        for (auto& node : moved)
            insertBefore(node, reference);
        return child;
    }
    if (child->m_parent)
        child->m_parent->removeChild(*child);
    size_t index = reference ? reference->indexInParent() : m_children.size();
    insertAt(index, child);
    return child;
}

std::shared_ptr<Node> Node::removeChild(Node& child)
{
    if (child.m_parent != this)
        throw DomError("NotFoundError", "The node to remove is not a child of this node");
    size_t index = child.indexInParent();
    std::shared_ptr<Node> removed = m_children[index];
    bool connected = m_document && m_document->isConnected(*this);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    removed->m_parent = nullptr;
    if (connected && m_document->observer())
        m_document->observer()->nodeRemoved(*removed, *this);
    return removed;
}

std::shared_ptr<Node> Node::replaceChild(std::shared_ptr<Node> child, Node& old)
{
    if (old.m_parent != this)
        throw DomError("NotFoundError", "The node to replace is not a child of this node");
    if (child.get() == &old)
        return child;
    Node* next = old.nextSibling();
    std::shared_ptr<Node> removed = removeChild(old);
    insertBefore(std::move(child), next);
    return removed;
}

void Node::removeAllChildren()
{
    while (!m_children.empty())
        removeChild(*m_children.back());
}

std::string Node::textContent() const
{
    std::string text;
    forEachInclusive([&text](Node& node) {
        if (node.type() == Type::Text)
            text += static_cast<Text&>(node).data();
        return true;
    });
    return text;
}

void Node::setTextContent(std::string_view text)
{
    removeAllChildren();
    if (!text.empty() && m_document)
        appendChild(m_document->createTextNode(std::string(text)));
}

} // namespace WebKit
