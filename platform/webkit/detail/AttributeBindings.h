// element.attributes in the page's script bindings: every attribute by index and by name, as Attr
// objects (name, value, ownerElement) whose value reads and writes the attribute itself, in a
// live view (LiveViews) with item, getNamedItem and removeNamedItem.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

#include <string>

namespace WebKit {

class ScriptBindings;

class AttributeBindings final : public BindingFamily {
public:
    explicit AttributeBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

    ScriptBindings& bindings() { return m_bindings; }
    // Pushes an Attr for the attribute `name` of the view's element (the holder at `holder`).
    void pushAttr(duk_context* c, duk_idx_t holder, const std::string& name);

private:
    ScriptBindings& m_bindings;
    void* m_attrPrototype = nullptr;
};

} // namespace WebKit
