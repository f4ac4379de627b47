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
enum class FieldKind { Number, Boolean, String, Nullable, List };

struct EventField {
    const char* name;
    FieldKind kind;
};

constexpr EventField UIFields[] = {{"view", FieldKind::Nullable}, {"detail", FieldKind::Number}};
constexpr EventField MouseFields[] = {
    {"screenX", FieldKind::Number},         {"screenY", FieldKind::Number},
    {"clientX", FieldKind::Number},         {"clientY", FieldKind::Number},
    {"ctrlKey", FieldKind::Boolean},        {"shiftKey", FieldKind::Boolean},
    {"altKey", FieldKind::Boolean},         {"metaKey", FieldKind::Boolean},
    {"button", FieldKind::Number},          {"buttons", FieldKind::Number},
    {"relatedTarget", FieldKind::Nullable}, {"movementX", FieldKind::Number},
    {"movementY", FieldKind::Number},
};
constexpr EventField KeyboardFields[] = {
    {"key", FieldKind::String},      {"code", FieldKind::String},      {"location", FieldKind::Number},
    {"ctrlKey", FieldKind::Boolean}, {"shiftKey", FieldKind::Boolean}, {"altKey", FieldKind::Boolean},
    {"metaKey", FieldKind::Boolean}, {"repeat", FieldKind::Boolean},   {"isComposing", FieldKind::Boolean},
    {"charCode", FieldKind::Number}, {"keyCode", FieldKind::Number},
};
constexpr EventField FocusFields[] = {{"relatedTarget", FieldKind::Nullable}};
constexpr EventField TouchFields[] = {
    {"touches", FieldKind::List},    {"targetTouches", FieldKind::List}, {"changedTouches", FieldKind::List},
    {"ctrlKey", FieldKind::Boolean}, {"shiftKey", FieldKind::Boolean},   {"altKey", FieldKind::Boolean},
    {"metaKey", FieldKind::Boolean},
};
constexpr EventField CustomFields[] = {{"detail", FieldKind::Nullable}};
constexpr EventField TouchPointFields[] = {
    {"identifier", FieldKind::Number}, {"target", FieldKind::Nullable},      {"clientX", FieldKind::Number},
    {"clientY", FieldKind::Number},    {"screenX", FieldKind::Number},       {"screenY", FieldKind::Number},
    {"pageX", FieldKind::Number},      {"pageY", FieldKind::Number},         {"radiusX", FieldKind::Number},
    {"radiusY", FieldKind::Number},    {"rotationAngle", FieldKind::Number}, {"force", FieldKind::Number},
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
    std::span<const EventField> fields;
    const char* initMethod; // null for none
    std::span<const char* const> initArguments;
};

// In the order of EventConstructors::Interface.
const InterfaceRow EventInterfaces[] = {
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
void putField(duk_context* c, duk_idx_t object, const EventField& field, duk_idx_t value)
{
    object = duk_normalize_index(c, object);
    value = duk_normalize_index(c, value);
    const bool given = !duk_is_undefined(c, value);
    switch (field.kind) {
    case FieldKind::Number:
        duk_push_number(c, given ? duk_to_number(c, value) : 0);
        break;
    case FieldKind::Boolean:
        duk_push_boolean(c, duk_to_boolean(c, value));
        break;
    case FieldKind::String:
        ScriptBindings::pushString(c, given ? ScriptBindings::stringArgument(c, value) : std::string());
        break;
    case FieldKind::Nullable:
        if (given)
            duk_dup(c, value);
        else
            duk_push_null(c);
        break;
    case FieldKind::List: {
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
void putFields(duk_context* c, duk_idx_t object, std::span<const EventField> fields, duk_idx_t init)
{
    object = duk_normalize_index(c, object);
    for (const EventField& field : fields) {
        if (duk_is_object(c, init))
            duk_get_prop_string(c, init, field.name);
        else
            duk_push_undefined(c);
        putField(c, object, field, -1);
        duk_pop(c);
    }
}

// The interface and those it extends, the farthest first.
std::vector<const InterfaceRow*> interfaceChain(int interface)
{
    std::vector<const InterfaceRow*> chain;
    for (; interface >= 0; interface = EventInterfaces[interface].parent)
        chain.insert(chain.begin(), &EventInterfaces[interface]);
    return chain;
}

double eventNumber(duk_context* c, duk_idx_t object, const char* name)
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
        const double x = eventNumber(c, event, "clientX"), y = eventNumber(c, event, "clientY");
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
        const double which = interface == Interface::Mouse      ? eventNumber(c, event, "button") + 1
                             : interface == Interface::Keyboard ? eventNumber(c, event, "keyCode")
                                                                : 0;
        duk_push_number(c, which);
        duk_put_prop_string(c, event, "which");
    }
}

// initUIEvent, initMouseEvent, ...: the event's type and flags, then its members in the method's
// order (those left out as not given).
duk_ret_t initialiseEventAs(duk_context* c, int interface)
{
    const std::string type = ScriptBindings::stringArgument(c, 0);
    const bool bubbles = duk_to_boolean(c, 1), cancelable = duk_to_boolean(c, 2);
    duk_push_this(c);
    const duk_idx_t event = duk_get_top_index(c);
    ScriptBindings::initialiseEvent(c, event, type, bubbles, cancelable);
    const auto chain = interfaceChain(interface);
    const auto& arguments = EventInterfaces[interface].initArguments;
    for (size_t i = 0; i < arguments.size(); ++i) {
        EventField field{arguments[i], FieldKind::Number};
        for (const InterfaceRow* row : chain)
            for (const EventField& known : row->fields)
                if (std::string_view(known.name) == field.name)
                    field.kind = known.kind;
        putField(c, event, field, duk_idx_t(3 + i));
    }
    putDerived(c, event, interface);
    return 0;
}

} // namespace

duk_ret_t EventConstructors::construct(duk_context* c, Interface interface)
{
    const char* name = EventInterfaces[interface].name;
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
    for (const InterfaceRow* row : interfaceChain(interface))
        putFields(c, event, row->fields, 1);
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
    putFields(c, -1, TouchPointFields, 0);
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
        for (const InterfaceRow* row : interfaceChain(known.interface))
            putFields(c, -1, row->fields, DUK_INVALID_INDEX);
        putDerived(c, -1, known.interface);
        return 1;
    }
    throw DomError("NotSupportedError", "The provided event type ('" + asked + "') is invalid.");
}

void EventConstructors::defineInterface(Interface interface)
{
    duk_context* c = m_bindings.heap().context();
    const InterfaceRow& row = EventInterfaces[interface];
    m_prototypes[interface] = m_bindings.stashObject(row.name);
    duk_push_heapptr(c, row.parent < 0 ? m_bindings.eventPrototype() : m_prototypes[size_t(row.parent)]);
    duk_set_prototype(c, -2);
    ScriptBindings::putToStringTag(c, row.name);
    if (row.initMethod)
        m_bindings.method(
            -1, row.initMethod, [interface](duk_context* c) { return initialiseEventAs(c, interface); },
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
