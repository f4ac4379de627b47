// Events in the page's script bindings: Event objects, listeners on nodes and the window, and
// dispatch through the capture, target and bubble phases from the window down to the target
// and back, with the `on…` handler properties (and handler attributes of elements) after a
// target's listeners.
#include "platform/foundation/Clock.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/EventConstructors.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

namespace WebKit {

namespace {

enum Phase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

void setFlag(duk_context* c, duk_idx_t object, const char* key, bool value)
{
    object = duk_normalize_index(c, object);
    duk_push_boolean(c, value);
    duk_put_prop_string(c, object, key);
}

bool flag(duk_context* c, duk_idx_t object, const char* key)
{
    duk_get_prop_string(c, object, key);
    bool value = duk_to_boolean(c, -1);
    duk_pop(c);
    return value;
}

// Whether `options` (a boolean or an object with `capture`) asks for the capture phase.
bool captureOption(duk_context* c, duk_idx_t options)
{
    if (duk_is_object(c, options)) {
        duk_get_prop_string(c, options, "capture");
        bool capture = duk_to_boolean(c, -1);
        duk_pop(c);
        return capture;
    }
    return duk_to_boolean(c, options);
}

// The index in the target's listener list of the same listener, or -1.
int findListener(duk_context* c, duk_idx_t list, duk_idx_t type, duk_idx_t listener, bool capture)
{
    for (duk_uarridx_t i = 0, count = duk_get_length(c, list); i < count; ++i) {
        duk_get_prop_index(c, list, i);
        duk_get_prop_string(c, -1, "type");
        duk_get_prop_string(c, -2, "listener");
        bool same = duk_equals(c, -2, type) && duk_strict_equals(c, -1, listener) &&
                    flag(c, -3, "capture") == capture;
        duk_pop_3(c);
        if (same)
            return int(i);
    }
    return -1;
}

} // namespace

void ScriptBindings::pushThisTarget(duk_context* c)
{
    duk_push_this(c);
    if (duk_is_null_or_undefined(c, -1)) {
        duk_pop(c);
        duk_push_global_object(c);
    }
}

void ScriptBindings::initialiseEvent(duk_context* c, duk_idx_t event, std::string_view type, bool bubbles,
                                     bool cancelable)
{
    event = duk_normalize_index(c, event);
    ScriptBindings::pushString(c, type);
    duk_put_prop_string(c, event, "type");
    setFlag(c, event, "bubbles", bubbles);
    setFlag(c, event, "cancelable", cancelable);
    setFlag(c, event, "defaultPrevented", false);
    duk_push_null(c);
    duk_put_prop_string(c, event, "target");
    duk_push_null(c);
    duk_put_prop_string(c, event, "currentTarget");
    duk_push_int(c, None);
    duk_put_prop_string(c, event, "eventPhase");
    duk_push_number(c, Foundation::Clock::now() * 1000.0);
    duk_put_prop_string(c, event, "timeStamp");
}

void ScriptBindings::initialiseMadeEvent(duk_context* c, duk_idx_t event)
{
    event = duk_normalize_index(c, event);
    const std::string type = stringArgument(c, 0);
    bool bubbles = false, cancelable = false;
    if (duk_is_object(c, 1)) {
        duk_get_prop_string(c, 1, "bubbles");
        duk_get_prop_string(c, 1, "cancelable");
        bubbles = duk_to_boolean(c, -2);
        cancelable = duk_to_boolean(c, -1);
        duk_pop_2(c);
    }
    initialiseEvent(c, event, type, bubbles, cancelable);
    markTrusted(c, event, false);
}

void ScriptBindings::markTrusted(duk_context* c, duk_idx_t event, bool trusted)
{
    // Fixed once made: a script can neither set it nor take it away.
    event = duk_normalize_index(c, event);
    duk_push_string(c, "isTrusted");
    duk_push_boolean(c, trusted);
    duk_def_prop(c, event,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE |
                     DUK_DEFPROP_CLEAR_CONFIGURABLE);
}

void ScriptBindings::pushEvent(std::string_view type, bool bubbles, bool cancelable)
{
    duk_push_object(m_context);
    duk_push_heapptr(m_context, m_eventProto);
    duk_set_prototype(m_context, -2);
    initialiseEvent(m_context, -1, type, bubbles, cancelable);
    markTrusted(m_context, -1, true);
}

void ScriptBindings::installEvents()
{
    duk_context* c = m_context;
    duk_push_heapptr(c, m_eventProto);
    defineEventMethods();
    putToStringTag(c, "Event");
    duk_pop(c);
    defineEventConstructor();
    // The event target interface on the window (the nodes' comes with their prototype,
    // installNode).
    duk_push_global_object(c);
    defineEventTarget();
    defineTouchHandlers();
    duk_pop(c);
}

void ScriptBindings::defineTouchHandlers()
{
    // A touch screen's pages find its handler properties on the event targets ('ontouchstart' in
    // window), as libraries test for touch.
    duk_context* c = m_context;
    for (const char* handler : {"ontouchstart", "ontouchmove", "ontouchend", "ontouchcancel"}) {
        if (duk_has_prop_string(c, -1, handler))
            continue;
        duk_push_null(c);
        duk_put_prop_string(c, -2, handler);
    }
}

void ScriptBindings::defineEventMethods()
{
    methods({
        {"initEvent", 3,
         [](duk_context* c) {
             std::string type = stringArgument(c, 0);
             bool bubbles = duk_to_boolean(c, 1), cancelable = duk_to_boolean(c, 2);
             duk_push_this(c);
             initialiseEvent(c, -1, type, bubbles, cancelable);
             return duk_ret_t(0);
         }},
        {"preventDefault", 0,
         [](duk_context* c) {
             duk_push_this(c);
             if (flag(c, -1, "cancelable"))
                 setFlag(c, -1, "defaultPrevented", true);
             return duk_ret_t(0);
         }},
        {"stopPropagation", 0,
         [](duk_context* c) {
             duk_push_this(c);
             setFlag(c, -1, HiddenKeys::Stop, true);
             return duk_ret_t(0);
         }},
        {"stopImmediatePropagation", 0,
         [](duk_context* c) {
             duk_push_this(c);
             setFlag(c, -1, HiddenKeys::Stop, true);
             setFlag(c, -1, HiddenKeys::StopNow, true);
             return duk_ret_t(0);
         }},
    });
}

// new Event(type, {bubbles, cancelable})
void ScriptBindings::defineEventConstructor()
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    m_heap.pushFunction(
        [](duk_context* c) {
            if (!duk_is_constructor_call(c))
                throw DomError("TypeError", "Event must be constructed");
            duk_push_this(c);
            initialiseMadeEvent(c, -1);
            return duk_ret_t(0);
        },
        2);
    duk_push_heapptr(c, m_eventProto);
    duk_put_prop_string(c, -2, "prototype");
    duk_put_prop_string(c, -2, "Event");
    duk_pop(c);
}

// addEventListener, removeEventListener and dispatchEvent on the object on top of the stack.
void ScriptBindings::defineEventTarget()
{
    method(
        -1, "addEventListener",
        [this](duk_context* c) {
            if (!duk_is_callable(c, 1) && !duk_is_object(c, 1))
                return duk_ret_t(0);
            heardOf(duk_to_string(c, 0));
            bool capture = captureOption(c, 2);
            pushThisTarget(c);
            duk_idx_t target = duk_get_top_index(c);
            if (Node* node = nodeAt(target))
                keepForListeners(*node);
            if (!duk_get_prop_string(c, target, HiddenKeys::Listeners)) {
                duk_pop(c);
                duk_push_array(c);
                duk_dup_top(c);
                duk_put_prop_string(c, target, HiddenKeys::Listeners);
            }
            duk_idx_t list = duk_get_top_index(c);
            if (findListener(c, list, 0, 1, capture) >= 0)
                return duk_ret_t(0);
            duk_push_object(c);
            duk_dup(c, 0);
            duk_put_prop_string(c, -2, "type");
            duk_dup(c, 1);
            duk_put_prop_string(c, -2, "listener");
            setFlag(c, -1, "capture", capture);
            duk_put_prop_index(c, list, duk_get_length(c, list));
            return duk_ret_t(0);
        },
        3);
    method(
        -1, "removeEventListener",
        [](duk_context* c) {
            duk_to_string(c, 0);
            bool capture = captureOption(c, 2);
            pushThisTarget(c);
            if (!duk_get_prop_string(c, -1, HiddenKeys::Listeners))
                return duk_ret_t(0);
            duk_idx_t list = duk_get_top_index(c);
            int index = findListener(c, list, 0, 1, capture);
            if (index < 0)
                return duk_ret_t(0);
            // A dispatch in progress holds the old list and skips the removed entry.
            duk_get_prop_index(c, list, duk_uarridx_t(index));
            setFlag(c, -1, "removed", true);
            duk_pop(c);
            duk_push_array(c);
            for (duk_uarridx_t i = 0, j = 0, count = duk_get_length(c, list); i < count; ++i) {
                if (int(i) == index)
                    continue;
                duk_get_prop_index(c, list, i);
                duk_put_prop_index(c, -2, j++);
            }
            duk_put_prop_string(c, -3, HiddenKeys::Listeners);
            return duk_ret_t(0);
        },
        3);
    method(
        -1, "dispatchEvent",
        [this](duk_context* c) {
            if (!duk_is_object(c, 0))
                throw DomError("TypeError", "Not an event");
            pushThisTarget(c);
            duk_dup(c, 0);
            duk_push_boolean(c, dispatch());
            return duk_ret_t(1);
        },
        1);
}

bool ScriptBindings::mayBeHeard(const Node& target, std::string_view type) const
{
    if (m_heardTypes.find(std::string(type)) != m_heardTypes.end())
        return true;
    const std::string attribute = "on" + std::string(type);
    for (const Node* node = &target; node; node = node->parent())
        if (node->isElement() && static_cast<const Element*>(node)->attributeValue(attribute))
            return true;
    return false;
}

bool ScriptBindings::mayBeHeardOnPath(const Node& target, std::string_view type, bool bubbles)
{
    if (mayBeHeard(target, type))
        return true;
    // A wrapper on the path may hold a handler as a plain property; the window is on the path of
    // a node in a document, and its handler is called as the event bubbles.
    const Node* top = &target;
    for (const Node* node = &target; node; node = node->parent()) {
        if (m_wrappers.count(node))
            return true;
        top = node;
    }
    if (!bubbles || top->type() != Node::Type::Document)
        return false;
    // Read without running a getter (an accessor there counts as a handler), in a protected call:
    // a heap at its memory cap may fail to make the name, and then the event goes as ever.
    bool handled = true;
    const std::string name = "on" + std::string(type);
    m_heap.protect([&](duk_context* c) {
        duk_push_global_object(c);
        duk_push_lstring(c, name.data(), name.size());
        duk_get_prop_desc(c, -2, 0);
        bool found = false;
        if (duk_is_object(c, -1)) {
            duk_get_prop_string(c, -1, "value");
            found = duk_is_callable(c, -1) || duk_has_prop_string(c, -2, "get");
            duk_pop(c);
        }
        duk_pop_2(c);
        handled = found;
    });
    return handled;
}

bool ScriptBindings::fire(Node* target, std::string_view type, bool bubbles, bool cancelable,
                          const CoreGraphics::Point* at,
                          const std::function<void(duk_context*, duk_idx_t event)>& decorate)
{
    if (target && !mayBeHeardOnPath(*target, type, bubbles))
        return true; // its wrappers and its event would be made for nobody
    bool allowed = true;
    protect([&] {
        duk_context* c = m_context;
        if (target)
            pushNode(target);
        else
            duk_push_global_object(c);
        pushEvent(type, bubbles, cancelable);
        if (at) {
            // Where the finger or pointer is: one touch for touch events, coordinates for all.
            duk_idx_t event = duk_get_top_index(c);
            duk_push_object(c);
            duk_push_int(c, 0);
            duk_put_prop_string(c, -2, "identifier");
            duk_dup(c, event - 1);
            duk_put_prop_string(c, -2, "target");
            // Page coordinates are the document's; client and screen ones the view's.
            const CoreGraphics::Point scrolled = m_host.scrollPosition();
            for (duk_idx_t object : {event, duk_get_top_index(c)}) {
                for (const auto& [name, value] :
                     {std::pair{"pageX", at->x}, std::pair{"pageY", at->y},
                      std::pair{"clientX", at->x - scrolled.x}, std::pair{"clientY", at->y - scrolled.y},
                      std::pair{"screenX", at->x - scrolled.x}, std::pair{"screenY", at->y - scrolled.y}}) {
                    duk_push_number(c, value);
                    duk_put_prop_string(c, object, name);
                }
            }
            if (type.substr(0, 5) == "touch") {
                bool lifted = type == "touchend" || type == "touchcancel";
                for (const char* name : {"touches", "targetTouches", "changedTouches"}) {
                    duk_push_array(c);
                    if (!lifted || std::string_view(name) == "changedTouches") {
                        duk_dup(c, -2);
                        duk_put_prop_index(c, -2, 0);
                    }
                    duk_put_prop_string(c, event, name);
                }
            }
            duk_pop(c);
        }
        if (decorate)
            decorate(c, duk_get_top_index(c));
        allowed = dispatch();
    });
    return allowed;
}

bool ScriptBindings::fireAt(void* target, std::string_view type,
                            const std::function<void(duk_context*)>& initialise)
{
    bool allowed = true;
    protect([&] {
        if (target)
            duk_push_heapptr(m_context, target);
        else
            duk_push_global_object(m_context);
        pushEvent(type, false, false);
        if (initialise)
            initialise(m_context);
        allowed = dispatch();
    });
    return allowed;
}

bool ScriptBindings::dispatch()
{
    duk_context* c = m_context;
    duk_idx_t event = duk_get_top_index(c);
    duk_idx_t target = event - 1;
    duk_dup(c, target);
    duk_put_prop_string(c, event, "target");
    setFlag(c, event, HiddenKeys::Stop, false);
    setFlag(c, event, HiddenKeys::StopNow, false);

    // The path from the target up; the window follows the document.
    duk_idx_t first = duk_get_top(c);
    duk_dup(c, target);
    if (Node* node = nodeAt(target)) {
        Node* top = node;
        for (Node* parent = node->parent(); parent; parent = parent->parent()) {
            pushNode(parent);
            top = parent;
        }
        if (top->type() == Node::Type::Document)
            duk_push_global_object(c);
    }
    duk_idx_t last = duk_get_top_index(c);

    auto visit = [&](duk_idx_t current, int phase) {
        duk_dup(c, current);
        duk_put_prop_string(c, event, "currentTarget");
        duk_push_int(c, phase);
        duk_put_prop_string(c, event, "eventPhase");
        invokeListeners(current, event, phase);
        if (phase != Capturing)
            callHandler(current, event);
        return !flag(c, event, HiddenKeys::Stop);
    };
    bool going = true;
    for (duk_idx_t i = last; going && i > first; --i)
        going = visit(i, Capturing);
    if (going)
        going = visit(first, AtTarget);
    if (flag(c, event, "bubbles"))
        for (duk_idx_t i = first + 1; going && i <= last; ++i)
            going = visit(i, Bubbling);

    duk_push_null(c);
    duk_put_prop_string(c, event, "currentTarget");
    duk_push_int(c, None);
    duk_put_prop_string(c, event, "eventPhase");
    bool allowed = !flag(c, event, "defaultPrevented");
    duk_set_top(c, target);
    return allowed;
}

void ScriptBindings::invokeListeners(duk_idx_t target, duk_idx_t event, int phase)
{
    duk_context* c = m_context;
    if (!duk_get_prop_string(c, target, HiddenKeys::Listeners)) {
        duk_pop(c);
        return;
    }
    duk_idx_t list = duk_get_top_index(c);
    duk_get_prop_string(c, event, "type");
    std::string type = stringArgument(c, -1);
    duk_pop(c);
    auto listens = [&](duk_idx_t entry, std::string_view name) {
        duk_get_prop_string(c, entry, "type");
        bool wanted = stringArgument(c, -1) == name && !flag(c, entry, "removed") &&
                      (phase == AtTarget || flag(c, entry, "capture") == (phase == Capturing));
        duk_pop(c);
        return wanted;
    };
    // An animation or transition event reaches the listeners of its webkit name at a target that
    // has none for its own (as the platform's browser sends them), as an event of that name.
    const std::string_view legacy = type == "animationstart"       ? "webkitAnimationStart"
                                    : type == "animationiteration" ? "webkitAnimationIteration"
                                    : type == "animationend"       ? "webkitAnimationEnd"
                                    : type == "transitionend"      ? "webkitTransitionEnd"
                                                                   : "";
    if (!legacy.empty()) {
        bool plain = false, prefixed = false;
        for (duk_uarridx_t i = 0, count = duk_get_length(c, list); i < count; ++i) {
            duk_get_prop_index(c, list, i);
            plain = plain || listens(duk_get_top_index(c), type);
            prefixed = prefixed || listens(duk_get_top_index(c), legacy);
            duk_pop(c);
        }
        if (!plain && prefixed) {
            pushString(c, legacy);
            duk_put_prop_string(c, event, "type");
            duk_pop(c); // the list: listened to again by the legacy name
            invokeListeners(target, event, phase);
            pushString(c, type);
            duk_put_prop_string(c, event, "type");
            return;
        }
    }
    for (duk_uarridx_t i = 0, count = duk_get_length(c, list); i < count; ++i) {
        duk_get_prop_index(c, list, i);
        duk_idx_t entry = duk_get_top_index(c);
        bool wanted = listens(entry, type);
        if (wanted) {
            duk_get_prop_string(c, entry, "listener");
            if (duk_is_callable(c, -1)) {
                duk_dup(c, target);
            } else {
                duk_get_prop_string(c, -1, "handleEvent");
                duk_swap_top(c, -2);
            }
            duk_dup(c, event);
            reportFailure(m_heap.call(1, true), "Event listener");
        }
        duk_pop(c);
        if (flag(c, event, HiddenKeys::StopNow))
            break;
    }
    duk_pop(c);
}

bool ScriptBindings::pushHandler(const std::string& name, std::string_view code)
{
    duk_context* c = m_context;
    std::string source = "function (event) {\n" + std::string(code) + "\n}";
    duk_push_string(c, name.c_str());
    if (duk_pcompile_lstring_filename(c, DUK_COMPILE_FUNCTION, source.data(), source.size()) == 0)
        return true;
    m_host.console("error", "Event handler " + name + ": " + ScriptHeap::stringOf(c, -1));
    duk_pop(c);
    return false;
}

void ScriptBindings::bodyHandlerChanged(Element& body)
{
    // The body's onload attribute is the window's onload handler.
    auto code = body.attribute("onload");
    if (!code)
        return;
    protect([&] {
        if (!pushHandler("onload", *code))
            return;
        duk_put_global_string(m_context, "onload");
    });
}

void ScriptBindings::callHandler(duk_idx_t target, duk_idx_t event)
{
    duk_context* c = m_context;
    duk_get_prop_string(c, event, "type");
    std::string name = "on" + stringArgument(c, -1);
    duk_pop(c);
    duk_get_prop_string(c, target, name.c_str());
    if (!duk_is_callable(c, -1)) {
        duk_pop(c);
        // A handler attribute: <a onclick="...">.
        Node* node = nodeAt(target);
        auto code = node && node->isElement() ? static_cast<Element*>(node)->attribute(name) : std::nullopt;
        if (!code || !pushHandler(name, *code))
            return;
    }
    duk_dup(c, target);
    duk_dup(c, event);
    ScriptOutcome outcome = m_heap.call(1, true);
    reportFailure(outcome, "Event handler");
    // A handler answering false cancels the event, as the platform's handlers do.
    if (outcome.ok && outcome.value == "false" && flag(c, event, "cancelable"))
        setFlag(c, event, "defaultPrevented", true);
}

} // namespace WebKit
