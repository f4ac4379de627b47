// Scrolling in the page's script bindings: scrollTo / scroll / scrollBy move the view's scroll
// position as the page's frame holds it (PageClient::pageScrollsTo, which keeps it within the
// page), and scrollX / scrollY / pageXOffset / pageYOffset read it back at once; a move fires
// scroll at the document (bubbling to the window) on a later turn, as browsers do.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class FrameCalls;
class ScriptBindings;

class ScrollBindings final : public BindingFamily {
public:
    ScrollBindings(ScriptBindings& bindings, FrameCalls& frame) : m_bindings(bindings), m_frame(frame) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
};

} // namespace WebKit
