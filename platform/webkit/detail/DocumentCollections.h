// The document's collections in the page's script bindings, as live HTMLCollections
// (LiveCollections): document.images (its img elements), links (its a and area elements with an
// href), forms and scripts, each the same object every time, by index and by name (an id or a
// name attribute), with item and namedItem; and the HTMLCollection interface, whose prototype the
// form controls' collection (FormCollections) builds on.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

#include <vector>

namespace WebKit {

class Element;
class ScriptBindings;

class DocumentCollections final : public BindingFamily {
public:
    explicit DocumentCollections(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

    ScriptBindings& bindings() { return m_bindings; }
    // HTMLCollection.prototype: item, namedItem.
    void* collectionPrototype() const { return m_collectionPrototype; }
    // The proxy handler of a collection that names its first element of a name.
    void* handler() const { return m_handler; }
    // Pushes the first of the elements a name names (the way an HTMLCollection answers a name).
    static void pushFirst(ScriptBindings& bindings, duk_context* c, const std::vector<Element*>& named);

private:
    ScriptBindings& m_bindings;
    void* m_collectionPrototype = nullptr;
    void* m_handler = nullptr;
};

} // namespace WebKit
