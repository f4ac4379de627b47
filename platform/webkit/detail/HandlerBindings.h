// The `on…` event handler properties of the page's script bindings, on elements, documents and
// the window, as the phone's web view had them: each is null until a handler is set, and a
// function (or an object) set as the property is the target's handler for that event, run after
// its listeners (EventBindings) as the attribute form (<a onclick="…">) is, whose code the
// property answers as a function while no function was set. A node given a handler keeps its
// script object, and so the handler, as one given a listener does. The window's properties are
// defined with the page (defineOnWindow, the family's row says so): they are too many to stand
// in for one by one, and a page sets `onload` before anything else; the nodes' come when the
// page reaches them.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

namespace WebKit {

class ScriptBindings;

class HandlerBindings final : public BindingFamily {
public:
    explicit HandlerBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;
    static void defineOnWindow(ScriptBindings& bindings);

private:
    // Pushes the getter and the setter every handler property shares.
    static void pushAccessors(ScriptBindings& bindings);
    static duk_ret_t get(ScriptBindings& bindings, duk_context* c);
    static duk_ret_t set(ScriptBindings& bindings, duk_context* c);

    ScriptBindings& m_bindings;
};

} // namespace WebKit
