// Focus in the page's script bindings: the element that has it (document.activeElement), and
// its moves, by script (focus(), blur()) or by the person (a tap on a field, PageInput): the
// element that loses it hears blur and then focusout, the one that gets it focus and then
// focusin, as browsers tell them. One element of the page's document has the focus at a time;
// typed text goes to it when it takes text.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class FocusBindings final : public BindingFamily {
public:
    explicit FocusBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
