// A page's document: the root of its tree, with the lookups script uses (documentElement,
// head, body, title, getElementById, getElementsByTagName), node factories, its address and
// ready state. An observer (the page) hears of every tree and attribute change, after it
// happened.
#pragma once

#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"

namespace WebKit {

class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    // `node` (and everything inside it) now hangs from the document, or was taken out of it.
    virtual void nodeInserted(Node& node) {}
    virtual void nodeRemoved(Node& node, Node& oldParent) {}
    virtual void attributeChanged(Element& element, std::string_view name) {}
    // An attribute of an element out of the tree changed: only what acts wherever it is (a
    // picture, which browsers load in the document or not) needs to hear of it.
    virtual void detachedAttributeChanged(Element& element, std::string_view name) {}
    virtual void textChanged(Text& text) {}
};

class Document : public Node {
public:
    enum class ReadyState { Loading, Interactive, Complete };

    explicit Document(std::string url = "about:blank");
    // A document made for the script of `owner`'s page (DOMParser, createHTMLDocument): its
    // nodes count in `owner`'s total, so the page's memory budget holds them too.
    Document(std::string url, const Document& owner);
    ~Document() override;

    std::string nodeName() const override { return "#document"; }
    std::string textContent() const override { return {}; }
    void setTextContent(std::string_view) override {}

    const std::string& url() const { return m_url; }
    void setURL(std::string url) { m_url = std::move(url); }
    ReadyState readyState() const { return m_readyState; }
    void setReadyState(ReadyState state) { m_readyState = state; }
    // An XML document (DOMParser's): its createElement makes elements of no namespace, their
    // names as written.
    bool isXml() const { return m_xml; }
    void setXml(bool xml) { m_xml = xml; }

    Element* documentElement() const;
    Element* head() const;
    Element* body() const;
    // The text of the first <title>, whitespace collapsed; setting creates one in the head.
    std::string title() const;
    void setTitle(std::string_view title);

    Element* elementById(std::string_view id) const;
    // In document order; "*" lists every element. HTML elements match in any case, others
    // (of an XML document, SVG's) by their name as written.
    std::vector<Element*> elementsByTagName(std::string_view tag, const Node* root = nullptr) const;

    std::shared_ptr<Element> createElement(std::string_view tag);
    // An element of `namespaceURI` (empty: of none), its name as written.
    std::shared_ptr<Element> createElementNS(std::string_view namespaceURI, std::string_view qualifiedName);
    std::shared_ptr<Text> createTextNode(std::string text);
    std::shared_ptr<Text> createComment(std::string text);

    // The DOM's adoptNode: `node` leaves its parent (of whatever document) and, with everything
    // inside it, belongs to this document from now on. A document cannot be adopted
    // (NotSupportedError).
    void adoptNode(Node& node);
    // The DOM's importNode: a copy of `node` (with `deep`, of everything inside it) for this
    // document, in no tree; `stop` as cloneNode's. A document cannot be imported (NotSupportedError).
    std::shared_ptr<Node> importNode(const Node& node, bool deep, const std::function<bool()>& stop = {});

    void setObserver(DocumentObserver* observer) { m_observer = observer; }
    DocumentObserver* observer() const { return m_observer; }
    // Whether `node` hangs from this document's tree now.
    bool isConnected(const Node& node) const;
    // The bytes that the nodes made for this document take now (see Node), read where it lies.
    const size_t* nodeBytes() const { return byteTotal().get(); }

protected:
    std::shared_ptr<Node> cloneSelf() const override;

private:
    std::string m_url;
    ReadyState m_readyState = ReadyState::Loading;
    bool m_xml = false;
    DocumentObserver* m_observer = nullptr;
};

} // namespace WebKit
