#include "platform/webkit/detail/PageVisibility.h"

#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/ScriptBindings.h"

namespace WebKit {

namespace {

duk_ret_t hidden(FrameCalls& frame, duk_context* c)
{
    duk_push_boolean(c, !frame.isShown());
    return 1;
}

duk_ret_t visibilityState(FrameCalls& frame, duk_context* c)
{
    duk_push_string(c, frame.isShown() ? "visible" : "hidden");
    return 1;
}

constexpr ScriptBindings::AccessorOf<FrameCalls> DocumentAccessors[] = {
    {"hidden", hidden, nullptr},
    {"visibilityState", visibilityState, nullptr},
};

} // namespace

void PageVisibility::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.documentPrototype());
    m_bindings.accessors(m_frame, DocumentAccessors);
    duk_pop(c);
}

} // namespace WebKit
