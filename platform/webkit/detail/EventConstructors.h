// Events made by script in the page's script bindings, as browsers make them: the constructors
// UIEvent, MouseEvent, KeyboardEvent, FocusEvent, TouchEvent and CustomEvent (over the core's
// Event), each with its init dictionary's members and its place in the chain of prototypes (so
// `instanceof` and Object.prototype.toString answer as in browsers), Touch, and
// document.createEvent's events of those kinds with their init…Event methods (initUIEvent,
// initMouseEvent, initKeyboardEvent, initCustomEvent, and the phone's initTouchEvent). Libraries
// make them to drive their own handlers (EaselJS's clicks, gesture libraries' touches). Every one
// of them is untrusted (isTrusted false): it runs the handlers it is dispatched to, and nothing
// else: only the user's touches give a page its transient activation.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

#include <array>
#include <cstddef>

namespace WebKit {

class ScriptBindings;

class EventConstructors final : public BindingFamily {
public:
    explicit EventConstructors(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

    // document.createEvent(kind): a new event of the interface `kind` names ("MouseEvents",
    // "CustomEvent", ...; NotSupportedError for any other), not initialised.
    duk_ret_t createEvent(duk_context* c);

    // The interfaces, in the order of the table in the source.
    enum Interface : size_t { UI, Mouse, Keyboard, Focus, Touch, Custom, InterfaceCount };

private:
    // The constructor of an interface (`new MouseEvent(type, init)`).
    duk_ret_t construct(duk_context* c, Interface interface);
    // `new Touch(init)`.
    duk_ret_t constructTouch(duk_context* c);
    void defineInterface(Interface interface);

    ScriptBindings& m_bindings;
    std::array<void*, InterfaceCount> m_prototypes{};
    void* m_touchPrototype = nullptr;
};

} // namespace WebKit
