// element.dataset in the page's script bindings: the data-* attributes by their camelCase names
// as a live view (LiveViews): reading, setting, deleting and listing them reads and writes the
// attributes themselves; a name no attribute can stand for ("foo-bar") is a SyntaxError to set.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class DatasetBindings final : public BindingFamily {
public:
    explicit DatasetBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
