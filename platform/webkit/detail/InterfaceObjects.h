// The interface objects pages test for and against (`instanceof HTMLElement`,
// Node.ELEMENT_NODE): constructors script cannot call, whose prototypes are the wrappers'.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class InterfaceObjects final : public BindingFamily {
public:
    explicit InterfaceObjects(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
