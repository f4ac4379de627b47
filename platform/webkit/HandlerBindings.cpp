#include "platform/webkit/detail/HandlerBindings.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <span>
#include <string>

namespace WebKit {

namespace {

// The events whose handler properties elements, documents and the window all have.
constexpr const char* GlobalHandlers[] = {
    "abort",
    "blur",
    "canplay",
    "canplaythrough",
    "change",
    "click",
    "contextmenu",
    "dblclick",
    "drag",
    "dragend",
    "dragenter",
    "dragleave",
    "dragover",
    "dragstart",
    "drop",
    "durationchange",
    "emptied",
    "ended",
    "error",
    "focus",
    "input",
    "invalid",
    "keydown",
    "keypress",
    "keyup",
    "load",
    "loadeddata",
    "loadedmetadata",
    "loadstart",
    "mousedown",
    "mouseenter",
    "mouseleave",
    "mousemove",
    "mouseout",
    "mouseover",
    "mouseup",
    "mousewheel",
    "pause",
    "play",
    "playing",
    "progress",
    "ratechange",
    "reset",
    "resize",
    "scroll",
    "seeked",
    "seeking",
    "select",
    "selectstart",
    "stalled",
    "submit",
    "suspend",
    "timeupdate",
    "volumechange",
    "waiting",
    "wheel",
    "animationend",
    "animationiteration",
    "animationstart",
    "transitionend",
    "webkitanimationend",
    "webkitanimationiteration",
    "webkitanimationstart",
    "webkittransitionend",
    "touchstart",
    "touchmove",
    "touchend",
    "touchcancel",
    "gesturestart",
    "gesturechange",
    "gestureend",
};
// The window's own.
constexpr const char* WindowHandlers[] = {
    "beforeunload",      "devicemotion", "deviceorientation", "hashchange", "message", "offline", "online",
    "orientationchange", "pagehide",     "pageshow",          "popstate",   "storage", "unload",
};
// The document's own.
constexpr const char* DocumentHandlers[] = {"readystatechange", "visibilitychange"};

} // namespace

// One getter and one setter serve every handler property: the engine hands them the property's
// name (after the value, for the setter), so a page's 157 properties cost it two functions.
duk_ret_t HandlerBindings::get(ScriptBindings& bindings, duk_context* c)
{
    const std::string name = ScriptBindings::stringArgument(c, 0);
    ScriptBindings::pushThisTarget(c);
    duk_idx_t target = duk_get_top_index(c);
    if (duk_get_prop_string(c, target, HiddenKeys::Handlers)) {
        if (duk_get_prop_string(c, -1, name.c_str()))
            return 1;
        duk_pop(c);
    }
    duk_pop(c);
    // The handler attribute's code, as a function of the event.
    Node* node = bindings.nodeAt(target);
    const std::string* code =
        node && node->isElement() ? static_cast<Element*>(node)->attributeValue(name) : nullptr;
    if (!code || !bindings.pushHandler(name, *code))
        duk_push_null(c);
    return 1;
}

duk_ret_t HandlerBindings::set(ScriptBindings& bindings, duk_context* c)
{
    const std::string name = ScriptBindings::stringArgument(c, 1);
    ScriptBindings::pushThisTarget(c);
    duk_idx_t target = duk_get_top_index(c);
    if (!duk_get_prop_string(c, target, HiddenKeys::Handlers)) {
        duk_pop(c);
        duk_push_bare_object(c);
        duk_dup_top(c);
        duk_put_prop_string(c, target, HiddenKeys::Handlers);
    }
    // Anything but a function or an object takes the handler away.
    if (duk_is_object(c, 0)) {
        bindings.heardOf(std::string_view(name).substr(2)); // "onload" gives "load"
        duk_dup(c, 0);
        duk_put_prop_string(c, -2, name.c_str());
        if (Node* node = bindings.nodeAt(target))
            bindings.keepForListeners(*node);
    } else {
        duk_del_prop_string(c, -1, name.c_str());
    }
    return 0;
}

namespace {

// Defines each of `events`' handler properties on the object below the getter and the setter.
void defineHandlers(duk_context* c, std::span<const char* const> events)
{
    for (const char* event : events) {
        duk_push_string(c, (std::string("on") + event).c_str());
        duk_dup(c, -3);
        duk_dup(c, -3);
        duk_def_prop(c, -6,
                     DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                         DUK_DEFPROP_SET_ENUMERABLE);
    }
}

} // namespace

void HandlerBindings::pushAccessors(ScriptBindings& bindings)
{
    // Made with the window's and kept in the heap's stash, so the nodes' properties, defined
    // later, share them.
    duk_context* c = bindings.heap().context();
    duk_push_heap_stash(c);
    if (!duk_get_prop_string(c, -1, "handlerGetter")) {
        duk_pop(c);
        bindings.heap().pushFunction([&bindings](duk_context* c) { return get(bindings, c); }, 1);
        duk_dup_top(c);
        duk_put_prop_string(c, -3, "handlerGetter");
        bindings.heap().pushFunction([&bindings](duk_context* c) { return set(bindings, c); }, 2);
        duk_dup_top(c);
        duk_put_prop_string(c, -4, "handlerSetter");
    } else {
        duk_get_prop_string(c, -2, "handlerSetter");
    }
    duk_remove(c, -3);
}

void HandlerBindings::defineOnWindow(ScriptBindings& bindings)
{
    duk_context* c = bindings.heap().context();
    duk_push_global_object(c);
    pushAccessors(bindings);
    defineHandlers(c, GlobalHandlers);
    defineHandlers(c, WindowHandlers);
    duk_pop_3(c);
}

void HandlerBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.nodePrototype());
    pushAccessors(m_bindings);
    defineHandlers(c, GlobalHandlers);
    duk_push_heapptr(c, m_bindings.documentPrototype());
    duk_replace(c, -4);
    defineHandlers(c, DocumentHandlers);
    duk_pop_3(c);
}

} // namespace WebKit
