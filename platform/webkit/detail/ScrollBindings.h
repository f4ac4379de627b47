// Scrolling in the page's script bindings: scrollTo / scroll / scrollBy move the view's scroll
// position as the page's frame holds it (PageClient::pageScrollsTo, which keeps it within the
// page), and scrollX / scrollY / pageXOffset / pageYOffset read it back at once; a move fires
// scroll at the document (bubbling to the window) on a later turn, as browsers do.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class ScrollBindings final : public BindingFamily {
public:
    explicit ScrollBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
