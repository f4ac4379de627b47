#include "platform/webkit/detail/DocumentCollections.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/LiveCollections.h"
#include "platform/webkit/detail/ScriptBindings.h"

namespace WebKit {

namespace {

constexpr LiveCollections::Kind DocumentImages{HiddenKeys::Images,
                                               [](const Node&, const Element& e) { return e.hasTag("img"); }};
constexpr LiveCollections::Kind DocumentLinks{HiddenKeys::Links, [](const Node&, const Element& e) {
                                                  return (e.hasTag("a") || e.hasTag("area")) &&
                                                         e.hasAttribute("href");
                                              }};
constexpr LiveCollections::Kind DocumentForms{HiddenKeys::Forms,
                                              [](const Node&, const Element& e) { return e.hasTag("form"); }};
constexpr LiveCollections::Kind DocumentScripts{
    HiddenKeys::Scripts, [](const Node&, const Element& e) { return e.hasTag("script"); }};

duk_ret_t item(DocumentCollections& family, duk_context* c)
{
    return LiveCollections::item(family.bindings(), c);
}

duk_ret_t namedItem(DocumentCollections& family, duk_context* c)
{
    return LiveCollections::namedItem(family.bindings(), c, DocumentCollections::pushFirst);
}

constexpr ScriptBindings::MethodOf<DocumentCollections> CollectionMethods[] = {
    {"item", 1, item},
    {"namedItem", 1, namedItem},
};

duk_ret_t get(DocumentCollections& family, duk_context* c)
{
    return LiveCollections::get(family.bindings(), c, DocumentCollections::pushFirst);
}

duk_ret_t has(DocumentCollections& family, duk_context* c)
{
    return LiveCollections::has(family.bindings(), c);
}

duk_ret_t ownKeys(DocumentCollections& family, duk_context* c)
{
    return LiveCollections::ownKeys(family.bindings(), c);
}

constexpr ScriptBindings::MethodOf<DocumentCollections> CollectionTraps[] = {
    {"get", 3, get},
    {"has", 2, has},
    {"ownKeys", 1, ownKeys},
};

} // namespace

void DocumentCollections::pushFirst(ScriptBindings& bindings, duk_context*,
                                    const std::vector<Element*>& named)
{
    bindings.pushNode(named.front());
}

void DocumentCollections::install()
{
    duk_context* c = m_bindings.heap().context();
    m_collectionPrototype = m_bindings.stashObject("collectionProto");
    m_bindings.methods(*this, CollectionMethods);
    ScriptBindings::putToStringTag(c, "HTMLCollection");
    duk_pop(c);
    m_handler = m_bindings.stashObject("collectionHandler");
    m_bindings.methods(*this, CollectionTraps);
    duk_pop(c);
    duk_push_heapptr(c, m_bindings.documentPrototype());
    for (auto [name, kind] : {std::pair{"images", &DocumentImages}, std::pair{"links", &DocumentLinks},
                              std::pair{"forms", &DocumentForms}, std::pair{"scripts", &DocumentScripts}})
        LiveCollections::define(m_bindings, name, *kind, m_collectionPrototype, m_handler);
    duk_pop(c);
    duk_push_global_object(c);
    m_bindings.defineInterface("HTMLCollection", m_collectionPrototype);
    duk_pop(c);
}

} // namespace WebKit
