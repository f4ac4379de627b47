// element.classList in the page's script bindings: the class attribute as a live token list
// (LiveViews): item, contains, add, remove, toggle, replace, toString and forEach, its tokens by
// index, `length` and `value`. The attribute is written back with each token once, in order.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class ClassListBindings final : public BindingFamily {
public:
    explicit ClassListBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
