#include "platform/webkit/detail/EventConstructors.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/webkit/Node.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

namespace {

// How a member of an init dictionary (or an argument of an init…Event method) is taken, and what
// it is when not given.
enum class Kind { Number, Boolean, String, Nullable, List };

struct Field {
    const char* name;
    Kind kind;
};

constexpr Field UIFields[] = {{"view", Kind::Nullable}, {"detail", Kind::Number}};
constexpr Field MouseFields[] = {
    {"screenX", Kind::Number},   {"screenY", Kind::Number},         {"clientX", Kind::Number},
    {"clientY", Kind::Number},   {"ctrlKey", Kind::Boolean},        {"shiftKey", Kind::Boolean},
    {"altKey", Kind::Boolean},   {"metaKey", Kind::Boolean},        {"button", Kind::Number},
    {"buttons", Kind::Number},   {"relatedTarget", Kind::Nullable}, {"movementX", Kind::Number},
    {"movementY", Kind::Number},
};
constexpr Field KeyboardFields[] = {
    {"key", Kind::String},      {"code", Kind::String},      {"location", Kind::Number},
    {"ctrlKey", Kind::Boolean}, {"shiftKey", Kind::Boolean}, {"altKey", Kind::Boolean},
    {"metaKey", Kind::Boolean}, {"repeat", Kind::Boolean},   {"isComposing", Kind::Boolean},
    {"charCode", Kind::Number}, {"keyCode", Kind::Number},
};
constexpr Field FocusFields[] = {{"relatedTarget", Kind::Nullable}};
constexpr Field TouchFields[] = {
    {"touches", Kind::List},    {"targetTouches", Kind::List}, {"changedTouches", Kind::List},
    {"ctrlKey", Kind::Boolean}, {"shiftKey", Kind::Boolean},   {"altKey", Kind::Boolean},
    {"metaKey", Kind::Boolean},
};
constexpr Field CustomFields[] = {{"detail", Kind::Nullable}};
constexpr Field TouchPointFields[] = {
    {"identifier", Kind::Number}, {"target", Kind::Nullable},      {"clientX", Kind::Number},
    {"clientY", Kind::Number},    {"screenX", Kind::Number},       {"screenY", Kind::Number},
    {"pageX", Kind::Number},      {"pageY", Kind::Number},         {"radiusX", Kind::Number},
    {"radiusY", Kind::Number},    {"rotationAngle", Kind::Number}, {"force", Kind::Number},
};

// The arguments of the init…Event methods after type, bubbles and cancelable.
constexpr const char* UIArguments[] = {"view", "detail"};
constexpr const char* MouseArguments[] = {"view",     "detail",  "screenX", "screenY",
                                          "clientX",  "clientY", "ctrlKey", "altKey",
                                          "shiftKey", "metaKey", "button",  "relatedTarget"};
constexpr const char* KeyboardArguments[] = {"view",   "key",      "location", "ctrlKey",
                                             "altKey", "shiftKey", "metaKey"};
constexpr const char* TouchArguments[] = {
    "view",     "detail",  "screenX", "screenY",       "clientX",        "clientY", "ctrlKey", "altKey",
    "shiftKey", "metaKey", "touches", "targetTouches", "changedTouches", "scale",   "rotation"};
constexpr const char* CustomArguments[] = {"detail"};

using Interface = EventConstructors::Interface;

struct InterfaceRow {
    const char* name;
    int parent; // the interface it extends; -1: Event
    std::span<const Field> fields;
    const char* initMethod; // null for none
    std::span<const char* const> initArguments;
};

// In the order of EventConstructors::Interface.
const InterfaceRow Interfaces[] = {
    {"UIEvent", -1, UIFields, "initUIEvent", UIArguments},
    {"MouseEvent", Interface::UI, MouseFields, "initMouseEvent", MouseArguments},
    {"KeyboardEvent", Interface::UI, KeyboardFields, "initKeyboardEvent", KeyboardArguments},
    {"FocusEvent", Interface::UI, FocusFields, nullptr, {}},
    {"TouchEvent", Interface::UI, TouchFields, "initTouchEvent", TouchArguments},
    {"CustomEvent", -1, CustomFields, "initCustomEvent", CustomArguments},
};

// The names createEvent takes (in any case), and the interface of each (-1: Event). The phone's
// web view makes touch events too.
struct CreatedKind {
    std::string_view name;
    int interface;
};
constexpr CreatedKind CreatedKinds[] = {
    {"event", -1},
    {"events", -1},
    {"htmlevents", -1},
    {"svgevents", -1},
    {"uievent", Interface::UI},
    {"uievents", Interface::UI},
    {"mouseevent", Interface::Mouse},
    {"mouseevents", Interface::Mouse},
    {"keyboardevent", Interface::Keyboard},
    {"keyboardevents", Interface::Keyboard},
    {"focusevent", Interface::Focus},
    {"touchevent", Interface::Touch},
    {"customevent", Interface::Custom},
};

// Puts the value at `value` (what was given, undefined when nothing was) on the object at
// `object` as the member `field`.
void put(duk_context* c, duk_idx_t object, const Field& field, duk_idx_t value)
{
    object = duk_normalize_index(c, object);
    value = duk_normalize_index(c, value);
    const bool given = !duk_is_undefined(c, value);
    switch (field.kind) {
    case Kind::Number:
        duk_push_number(c, given ? duk_to_number(c, value) : 0);
        break;
    case Kind::Boolean:
        duk_push_boolean(c, duk_to_boolean(c, value));
        break;
    case Kind::String:
        ScriptBindings::pushString(c, given ? ScriptBindings::stringArgument(c, value) : std::string());
        break;
    case Kind::Nullable:
        if (given)
            duk_dup(c, value);
        else
            duk_push_null(c);
        break;
    case Kind::List: {
        // A list of its own, as browsers copy the sequence they are given.
        duk_push_array(c);
        const duk_uarridx_t count = duk_is_object(c, value) ? duk_uarridx_t(duk_get_length(c, value)) : 0;
        for (duk_uarridx_t i = 0; i < count; ++i) {
            duk_get_prop_index(c, value, i);
            duk_put_prop_index(c, -2, i);
        }
        break;
    }
    }
    duk_put_prop_string(c, object, field.name);
}

// Puts each member of `fields` on the object at `object`, from the dictionary at `init` (or
// nothing: undefined).
void putAll(duk_context* c, duk_idx_t object, std::span<const Field> fields, duk_idx_t init)
{
    object = duk_normalize_index(c, object);
    for (const Field& field : fields) {
        if (duk_is_object(c, init))
            duk_get_prop_string(c, init, field.name);
        else
            duk_push_undefined(c);
        put(c, object, field, -1);
        duk_pop(c);
    }
}

// The interface and those it extends, the farthest first.
std::vector<const InterfaceRow*> chainOf(int interface)
{
    std::vector<const InterfaceRow*> chain;
    for (; interface >= 0; interface = Interfaces[interface].parent)
        chain.insert(chain.begin(), &Interfaces[interface]);
    return chain;
}

double numberOf(duk_context* c, duk_idx_t object, const char* name)
{
    duk_get_prop_string(c, object, name);
    double value = duk_to_number(c, -1);
    duk_pop(c);
    return value;
}

// What a kind of event reads of its members (where the pointer is on the page, which button or
// key): as browsers give it for an event not dispatched yet.
void putDerived(duk_context* c, duk_idx_t event, int interface)
{
    event = duk_normalize_index(c, event);
    if (interface == Interface::Mouse) {
        const double x = numberOf(c, event, "clientX"), y = numberOf(c, event, "clientY");
        for (const char* name : {"pageX", "x", "offsetX", "layerX"}) {
            duk_push_number(c, x);
            duk_put_prop_string(c, event, name);
        }
        for (const char* name : {"pageY", "y", "offsetY", "layerY"}) {
            duk_push_number(c, y);
            duk_put_prop_string(c, event, name);
        }
    }
    if (interface >= 0 && interface != Interface::Custom) {
        const double which = interface == Interface::Mouse      ? numberOf(c, event, "button") + 1
                             : interface == Interface::Keyboard ? numberOf(c, event, "keyCode")
                                                                : 0;
        duk_push_number(c, which);
        duk_put_prop_string(c, event, "which");
    }
}

// initUIEvent, initMouseEvent, ...: the event's type and flags, then its members in the method's
// order (those left out as not given).
duk_ret_t initialiseAs(duk_context* c, int interface)
{
    const std::string type = ScriptBindings::stringArgument(c, 0);
    const bool bubbles = duk_to_boolean(c, 1), cancelable = duk_to_boolean(c, 2);
    duk_push_this(c);
    const duk_idx_t event = duk_get_top_index(c);
    ScriptBindings::initialiseEvent(c, event, type, bubbles, cancelable);
    const auto chain = chainOf(interface);
    const auto& arguments = Interfaces[interface].initArguments;
    for (size_t i = 0; i < arguments.size(); ++i) {
        Field field{arguments[i], Kind::Number};
        for (const InterfaceRow* row : chain)
            for (const Field& known : row->fields)
                if (std::string_view(known.name) == field.name)
                    field.kind = known.kind;
        put(c, event, field, duk_idx_t(3 + i));
    }
    putDerived(c, event, interface);
    return 0;
}

} // namespace

duk_ret_t EventConstructors::construct(duk_context* c, Interface interface)
{
    const char* name = Interfaces[interface].name;
    if (!duk_is_constructor_call(c))
        throw DomError("TypeError",
                       Foundation::format("Failed to construct '%s': Please use the 'new' operator, "
                                          "this DOM object constructor cannot be called as a function.",
                                          name));
    if (duk_is_undefined(c, 0))
        throw DomError(
            "TypeError",
            Foundation::format("Failed to construct '%s': 1 argument required, but only 0 present.", name));
    duk_push_this(c);
    const duk_idx_t event = duk_get_top_index(c);
    ScriptBindings::initialiseMadeEvent(c, event);
    for (const InterfaceRow* row : chainOf(interface))
        putAll(c, event, row->fields, 1);
    putDerived(c, event, interface);
    return 0;
}

duk_ret_t EventConstructors::constructTouch(duk_context* c)
{
    if (!duk_is_constructor_call(c))
        throw DomError("TypeError",
                       "Failed to construct 'Touch': Please use the 'new' operator, this DOM object "
                       "constructor cannot be called as a function.");
    for (const char* required : {"identifier", "target"}) {
        if (duk_is_object(c, 0))
            duk_get_prop_string(c, 0, required);
        else
            duk_push_undefined(c);
        if (duk_is_undefined(c, -1))
            throw DomError("TypeError",
                           Foundation::format("Failed to construct 'Touch': required member %s is "
                                              "undefined.",
                                              required));
        duk_pop(c);
    }
    duk_push_this(c);
    putAll(c, -1, TouchPointFields, 0);
    return 0;
}

duk_ret_t EventConstructors::createEvent(duk_context* c)
{
    const std::string asked = ScriptBindings::stringArgument(c, 0);
    const std::string kind = Foundation::asciiLowercase(asked);
    for (const CreatedKind& known : CreatedKinds) {
        if (known.name != kind)
            continue;
        duk_push_object(c);
        duk_push_heapptr(c,
                         known.interface < 0 ? m_bindings.eventPrototype() : m_prototypes[known.interface]);
        duk_set_prototype(c, -2);
        ScriptBindings::initialiseEvent(c, -1, "", false, false);
        ScriptBindings::markTrusted(c, -1, false);
        for (const InterfaceRow* row : chainOf(known.interface))
            putAll(c, -1, row->fields, DUK_INVALID_INDEX);
        putDerived(c, -1, known.interface);
        return 1;
    }
    throw DomError("NotSupportedError", "The provided event type ('" + asked + "') is invalid.");
}

void EventConstructors::defineInterface(Interface interface)
{
    duk_context* c = m_bindings.heap().context();
    const InterfaceRow& row = Interfaces[interface];
    m_prototypes[interface] = m_bindings.stashObject(row.name);
    duk_push_heapptr(c, row.parent < 0 ? m_bindings.eventPrototype() : m_prototypes[size_t(row.parent)]);
    duk_set_prototype(c, -2);
    ScriptBindings::putToStringTag(c, row.name);
    if (row.initMethod)
        m_bindings.method(
            -1, row.initMethod, [interface](duk_context* c) { return initialiseAs(c, interface); },
            duk_idx_t(3 + row.initArguments.size()));
    duk_push_global_object(c);
    duk_push_string(c, row.name);
    m_bindings.heap().pushFunction([this, interface](duk_context* c) { return construct(c, interface); }, 2);
    duk_dup(c, -4);
    duk_put_prop_string(c, -2, "prototype");
    // The prototype's constructor, as libraries read it back.
    duk_push_string(c, "constructor");
    duk_dup(c, -2);
    duk_def_prop(c, -6, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_pop_2(c);
}

void EventConstructors::install()
{
    for (size_t interface = 0; interface < InterfaceCount; ++interface)
        defineInterface(Interface(interface));
    duk_context* c = m_bindings.heap().context();
    m_touchPrototype = m_bindings.stashObject("Touch");
    ScriptBindings::putToStringTag(c, "Touch");
    duk_push_global_object(c);
    duk_push_string(c, "Touch");
    m_bindings.heap().pushFunction([this](duk_context* c) { return constructTouch(c); }, 1);
    duk_dup(c, -4);
    duk_put_prop_string(c, -2, "prototype");
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_pop_2(c);
}

} // namespace WebKit
