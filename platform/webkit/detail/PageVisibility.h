// Whether the page is shown, as its script bindings tell it: document.hidden and
// document.visibilityState, as PageClient::pageIsShown says (a hidden page's animation frames wait
// until it is shown again: AnimationFrames).
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class FrameCalls;
class ScriptBindings;

class PageVisibility final : public BindingFamily {
public:
    PageVisibility(ScriptBindings& bindings, FrameCalls& frame) : m_bindings(bindings), m_frame(frame) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
};

} // namespace WebKit
