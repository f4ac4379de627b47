// The tree interfaces of the page's script bindings beyond walking and changing it: copies of
// nodes (cloneNode) and nodes of other documents (importNode, adoptNode), where two nodes stand
// (compareDocumentPosition, getRootNode), selectors matched against an element (matches,
// webkitMatchesSelector, closest), elements by name and namespaced elements (getElementsByName,
// createElementNS, namespaceURI) and the documents script makes (document.implementation). The interface
// objects (Node, HTMLElement, ...) are InterfaceObjects.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"
#include "platform/webkit/detail/ScriptBindings.h"

namespace WebKit {

class TreeBindings final : public BindingFamily {
public:
    explicit TreeBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;

    // The methods script calls, and their tables.
    duk_ret_t cloneNode(duk_context* c);
    duk_ret_t importNode(duk_context* c);
    duk_ret_t adoptNode(duk_context* c);
    duk_ret_t compareDocumentPosition(duk_context* c);
    duk_ret_t getRootNode(duk_context* c);
    duk_ret_t isSameNode(duk_context* c);
    duk_ret_t setAttributeNS(duk_context* c);
    duk_ret_t getAttributeNS(duk_context* c);
    duk_ret_t hasAttributeNS(duk_context* c);
    duk_ret_t removeAttributeNS(duk_context* c);
    duk_ret_t createElementNS(duk_context* c);
    duk_ret_t getElementsByName(duk_context* c);
    duk_ret_t createHTMLDocument(duk_context* c);
    duk_ret_t createDocument(duk_context* c);
    duk_ret_t hasFeature(duk_context* c);
    static const ScriptBindings::MemberMethodOf<TreeBindings> NodeMethods[4];
    static const ScriptBindings::MemberMethodOf<TreeBindings> NamespaceMethods[4];
    static const ScriptBindings::MemberMethodOf<TreeBindings> DocumentMethods[4];
    static const ScriptBindings::MemberMethodOf<TreeBindings> ImplementationMethods[3];
    duk_ret_t childElementCount(duk_context* c);
    duk_ret_t remove(duk_context* c);
    duk_ret_t nodeValue(duk_context* c);
    duk_ret_t isConnected(duk_context* c);
    duk_ret_t closest(duk_context* c);
    duk_ret_t namespaceURI(duk_context* c);
    duk_ret_t prefix(duk_context* c);
};

} // namespace WebKit
