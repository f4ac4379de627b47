// The `on…` event handler properties of the page's script bindings, on elements, documents and
// the window, as the phone's web view had them: each is null until a handler is set, and a
// function (or an object) set as the property is the target's handler for that event, run after
// its listeners (EventBindings) as the attribute form (<a onclick="…">) is, whose code the
// property answers as a function while no function was set. A node given a handler keeps its
// script object, and so the handler, as one given a listener does.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

namespace WebKit {

class ScriptBindings;

class HandlerBindings final : public BindingFamily {
public:
    explicit HandlerBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    duk_ret_t get(duk_context* c);
    duk_ret_t set(duk_context* c);

    ScriptBindings& m_bindings;
};

} // namespace WebKit
