#include "platform/webkit/detail/HandlerBindings.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"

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

void HandlerBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    auto define = [this](const char* event) {
        std::string name = std::string("on") + event;
        m_bindings.accessor(
            -1, name.c_str(),
            [this, name](duk_context* c) {
                duk_push_this(c);
                if (duk_is_null_or_undefined(c, -1)) {
                    duk_pop(c);
                    duk_push_global_object(c);
                }
                duk_idx_t target = duk_get_top_index(c);
                if (duk_get_prop_string(c, target, HiddenKeys::Handlers)) {
                    if (duk_get_prop_string(c, -1, name.c_str()))
                        return duk_ret_t(1);
                    duk_pop(c);
                }
                duk_pop(c);
                // The handler attribute's code, as a function of the event.
                Node* node = m_bindings.nodeAt(target);
                const std::string* code =
                    node && node->isElement() ? static_cast<Element*>(node)->attributeValue(name) : nullptr;
                if (!code || !m_bindings.pushHandler(name, *code))
                    duk_push_null(c);
                return duk_ret_t(1);
            },
            [this, name](duk_context* c) {
                duk_push_this(c);
                if (duk_is_null_or_undefined(c, -1)) {
                    duk_pop(c);
                    duk_push_global_object(c);
                }
                duk_idx_t target = duk_get_top_index(c);
                if (!duk_get_prop_string(c, target, HiddenKeys::Handlers)) {
                    duk_pop(c);
                    duk_push_bare_object(c);
                    duk_dup_top(c);
                    duk_put_prop_string(c, target, HiddenKeys::Handlers);
                }
                // Anything but a function or an object takes the handler away.
                if (duk_is_object(c, 0)) {
                    duk_dup(c, 0);
                    duk_put_prop_string(c, -2, name.c_str());
                    if (Node* node = m_bindings.nodeAt(target))
                        m_bindings.keepForListeners(*node);
                } else {
                    duk_del_prop_string(c, -1, name.c_str());
                }
                return duk_ret_t(0);
            });
    };
    duk_push_heapptr(c, m_bindings.nodePrototype());
    for (const char* event : GlobalHandlers)
        define(event);
    duk_pop(c);
    duk_push_heapptr(c, m_bindings.documentPrototype());
    for (const char* event : DocumentHandlers)
        define(event);
    duk_pop(c);
    duk_push_global_object(c);
    for (const char* event : GlobalHandlers)
        define(event);
    for (const char* event : WindowHandlers)
        define(event);
    duk_pop(c);
}

} // namespace WebKit
