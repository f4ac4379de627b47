// A node of a page's document tree: elements, text, comments, the document itself and
// fragments. A parent owns its children; a node also lives while script holds it, so a
// removed or not yet inserted node is a tree of its own. Tree changes follow the DOM's
// rules (a node moves from its old parent; a node cannot go inside itself; a fragment's
// children move in its place) and tell the document's observer, so the page can run an
// inserted script, load an inserted frame or lay out again.
//
// Every node counts the memory it takes (itself, its tag, attributes and text, about as the
// allocator hands it out) into a total its document keeps for all the nodes made for it,
// connected or not, from birth to death: a page holds its DOM to its memory budget with it.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace WebKit {

class Document;
class Element;

// A tree change the DOM refuses; `name` is the DOM's exception name ("HierarchyRequestError",
// "NotFoundError"), which script sees as the error's name.
class DomError : public std::runtime_error {
public:
    DomError(std::string name, const std::string& message)
        : std::runtime_error(message), m_name(std::move(name))
    {
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    // The DOM's nodeType numbers.
    enum class Type { Element = 1, Text = 3, Comment = 8, Document = 9, Fragment = 11 };

    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Type type() const { return m_type; }
    bool isElement() const { return m_type == Type::Element; }
    // "DIV", "#text", "#comment", "#document", "#document-fragment".
    virtual std::string nodeName() const = 0;

    Document* document() const { return m_document; }
    Node* parent() const { return m_parent; }
    Element* parentElement() const;
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }
    Node* firstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    Node* lastChild() const { return m_children.empty() ? nullptr : m_children.back().get(); }
    Node* previousSibling() const;
    Node* nextSibling() const;
    size_t indexInParent() const;
    // Whether `other` is this node or lies inside it.
    bool contains(const Node* other) const;
    // Where `other` stands from this node, as the DOM's compareDocumentPosition bits tell it
    // (0 for the node itself): before or after it in tree order, around it or inside it; nodes
    // of different trees are disconnected, in an order that stays the same between two calls.
    enum Position : unsigned {
        Disconnected = 1,
        Preceding = 2,
        Following = 4,
        Contains = 8,
        ContainedBy = 16,
        ImplementationSpecific = 32,
    };
    unsigned compareDocumentPosition(const Node& other) const;

    // A copy of the node for the same document, in no tree: its attributes or text, and with
    // `deep` everything inside it (never what script hung on it, such as listeners). `stop` is
    // asked every few hundred nodes; true ends the copy, which then gives nothing (a page's
    // memory or time ran out). A document is not copied (NotSupportedError).
    std::shared_ptr<Node> cloneNode(bool deep, const std::function<bool()>& stop = {}) const;

    // Tree changes; each returns the node that was added or removed. `reference` null means
    // at the end.
    std::shared_ptr<Node> appendChild(std::shared_ptr<Node> child);
    std::shared_ptr<Node> insertBefore(std::shared_ptr<Node> child, Node* reference);
    std::shared_ptr<Node> removeChild(Node& child);
    std::shared_ptr<Node> replaceChild(std::shared_ptr<Node> child, Node& old);
    void removeAllChildren();
    // Room for `count` children in all, so that adding them one by one (as a parser does)
    // does not move the list again and again.
    void reserveChildren(size_t count) { m_children.reserve(count); }

    // The text of every text node inside, in order; setting replaces the children with
    // one text node (none for an empty text).
    virtual std::string textContent() const;
    virtual void setTextContent(std::string_view text);

    // Walks this node and everything inside it in document order; stops when `visit`
    // answers false. The walk keeps its own stack: a tree built by script may be deeper than
    // the thread's stack would allow recursion to go.
    template <class F> bool forEachInclusive(F&& visit) const
    {
        if (!visit(const_cast<Node&>(*this)))
            return false;
        std::vector<std::pair<const Node*, size_t>> stack;
        if (!m_children.empty())
            stack.emplace_back(this, 0);
        while (!stack.empty()) {
            auto& [parent, index] = stack.back();
            if (index == parent->m_children.size()) {
                stack.pop_back();
                continue;
            }
            const Node* child = parent->m_children[index++].get();
            if (!visit(const_cast<Node&>(*child)))
                return false;
            if (!child->m_children.empty())
                stack.emplace_back(child, 0);
        }
        return true;
    }

protected:
    Node(Type type, Document* document);
    // The node alone, for cloneNode.
    virtual std::shared_ptr<Node> cloneSelf() const = 0;
    // The node's bytes count in `other`'s total from now on (a document made for a page's script
    // counts with the page's own document).
    void countWith(const Node& other);
    // This node's share of its document's total is now `bytes`.
    void countBytes(size_t bytes);
    // What a string holds outside its own object (nothing for a short one).
    static size_t heapBytes(const std::string& text);
    // The document's total: nodes share it, so it outlives the document for nodes that do.
    const std::shared_ptr<size_t>& byteTotal() const { return m_byteTotal; }
    // `child` and everything inside it now belong to this node's document (the DOM's adoption:
    // a node taken from another document into this one).
    void adopt(Node& child);

private:
    void checkInsertion(const Node& child, const Node* reference) const;
    void insertAt(size_t index, const std::shared_ptr<Node>& child);

    Type m_type;
    Document* m_document;
    Node* m_parent = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    std::shared_ptr<size_t> m_byteTotal;
    size_t m_bytes = 0;
};

} // namespace WebKit
