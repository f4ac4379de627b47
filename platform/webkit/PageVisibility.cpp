#include "platform/webkit/detail/PageVisibility.h"

#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

namespace WebKit {

namespace {

bool isShown(ScriptBindings& bindings)
{
    ScriptHost& host = bindings.host();
    return host.client().pageIsShown(host.page());
}

duk_ret_t hidden(ScriptBindings& bindings, duk_context* c)
{
    duk_push_boolean(c, !isShown(bindings));
    return 1;
}

duk_ret_t visibilityState(ScriptBindings& bindings, duk_context* c)
{
    duk_push_string(c, isShown(bindings) ? "visible" : "hidden");
    return 1;
}

constexpr ScriptBindings::AccessorOf<ScriptBindings> DocumentAccessors[] = {
    {"hidden", hidden, nullptr},
    {"visibilityState", visibilityState, nullptr},
};

} // namespace

void PageVisibility::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.documentPrototype());
    m_bindings.accessors(m_bindings, DocumentAccessors);
    duk_pop(c);
}

} // namespace WebKit
