// The window in the page's script bindings: the global object with its document, location,
// navigator, screen and viewport facts, console, window.open, the windows above it (parent and
// top), the timers and the Image constructor.
#include "platform/foundation/URL.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"
#include "platform/webkit/detail/UrlParts.h"
#include "platform/webkit/detail/WindowProxies.h"

#include <climits>
#include <cmath>

namespace WebKit {

namespace {

// A repeating timer fires at most this often, as browsers hold intervals to a floor.
constexpr double MinimumInterval = 0.004;

void putString(duk_context* c, const char* name, std::string_view value)
{
    ScriptBindings::pushString(c, value);
    duk_put_prop_string(c, -2, name);
}

void putNumber(duk_context* c, const char* name, double value)
{
    duk_push_number(c, value);
    duk_put_prop_string(c, -2, name);
}

// navigator.platform as the device names itself in its user agent.
std::string platformOf(std::string_view userAgent)
{
    for (const char* device : {"iPad", "iPod", "iPhone"})
        if (userAgent.find(device) != std::string_view::npos)
            return device;
    return "iPhone";
}

} // namespace

std::string ScriptBindings::originOf(const Foundation::URL& url)
{
    return detail::UrlParts::of(url).origin();
}

void ScriptBindings::installWindow()
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    // The engine's own objects reach its internals (finalizers, raw buffers): pages get
    // the language and the window, nothing more.
    duk_del_prop_string(c, -1, "Duktape");
    duk_del_prop_string(c, -1, "CBOR");
    for (const char* name : {"window", "self", "frames"}) {
        duk_push_global_object(c);
        duk_put_prop_string(c, -2, name);
    }
    // The windows around a frame's (the page's own in the main frame). Script may put something
    // else in `parent`'s place, as browsers let it; `top` stays.
    accessor(-1, "top", [this](duk_context*) {
        m_windows->pushWindowAbove(INT_MAX);
        return duk_ret_t(1);
    });
    accessor(
        -1, "parent",
        [this](duk_context*) {
            m_windows->pushWindowAbove(1);
            return duk_ret_t(1);
        },
        [](duk_context* c) {
            duk_push_global_object(c);
            duk_push_string(c, "parent");
            duk_dup(c, 0);
            duk_def_prop(c, -3,
                         DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE |
                             DUK_DEFPROP_SET_CONFIGURABLE);
            return duk_ret_t(0);
        });
    // The document's wrapper brings the families on the document's and the nodes' prototypes:
    // it is made when script first reads the name.
    defineLazily(
        "document", [this](duk_context*) { pushNode(&m_host.document()); }, true);
    defineNavigatorAndScreen();
    defineViewportFacts();
    defineConsoleAndDialogs();
    defineComputedStyle();
    method(-1, "open", [this](duk_context* c) {
        if (!duk_is_null_or_undefined(c, 0))
            m_host.navigate(stringArgument(c, 0), NavigationType::Other, false, true);
        duk_push_null(c);
        return duk_ret_t(1);
    });
    duk_pop(c);
}

// navigator and screen: what the page's settings say of the browser and the device.
void ScriptBindings::defineNavigatorAndScreen()
{
    duk_context* c = m_context;
    const PageSettings& settings = m_host.settings();
    duk_push_object(c);
    putString(c, "userAgent", settings.userAgent);
    std::string appVersion = settings.userAgent;
    if (appVersion.compare(0, 8, "Mozilla/") == 0)
        appVersion.erase(0, 8);
    putString(c, "appVersion", appVersion);
    putString(c, "appName", "Netscape");
    putString(c, "platform", platformOf(settings.userAgent));
    putString(c, "language", settings.language);
    duk_put_prop_string(c, -2, "navigator");

    duk_push_object(c);
    putNumber(c, "width", settings.screen.width);
    putNumber(c, "height", settings.screen.height);
    putNumber(c, "availWidth", settings.screen.width);
    putNumber(c, "availHeight", settings.screen.height);
    duk_put_prop_string(c, -2, "screen");
}

void ScriptBindings::defineViewportFacts()
{
    struct Fact {
        const char* name;
        double (*read)(const PageSettings&);
    };
    for (Fact fact : {Fact{"innerWidth", [](const PageSettings& s) { return s.viewport.width; }},
                      Fact{"innerHeight", [](const PageSettings& s) { return s.viewport.height; }},
                      Fact{"devicePixelRatio", [](const PageSettings& s) { return s.devicePixelRatio; }},
                      Fact{"orientation", [](const PageSettings& s) { return double(s.orientation); }}}) {
        accessor(-1, fact.name, [this, fact](duk_context* c) {
            duk_push_number(c, fact.read(m_host.settings()));
            return duk_ret_t(1);
        });
    }
}

void ScriptBindings::defineConsoleAndDialogs()
{
    duk_context* c = m_context;
    duk_push_object(c);
    for (const char* level : {"log", "info", "warn", "error", "debug"}) {
        method(-1, level, [this, level](duk_context* c) {
            std::string text;
            for (duk_idx_t i = 0, count = duk_get_top(c); i < count; ++i)
                text.append(i ? " " : "").append(ScriptHeap::stringOf(c, i));
            m_host.console(level, text);
            return duk_ret_t(0);
        });
    }
    duk_put_prop_string(c, -2, "console");

    // Dialogs have nobody to answer them here: they are logged and answered as dismissed.
    for (const char* dialog : {"alert", "confirm"}) {
        method(-1, dialog, [this, dialog](duk_context* c) {
            m_host.console("info", std::string(dialog) + ": " + ScriptHeap::stringOf(c, 0));
            duk_push_false(c);
            return duk_ret_t(std::string_view(dialog) == "confirm" ? 1 : 0);
        });
    }
}

// getComputedStyle: a snapshot of the element's computed style, by CSS and by camelCase names.
void ScriptBindings::defineComputedStyle()
{
    method(
        -1, "getComputedStyle",
        [this](duk_context* c) {
            Node* node = nodeAt(0);
            if (!node || !node->isElement())
                throw DomError("TypeError", "getComputedStyle needs an element");
            duk_push_object(c);
            auto& element = static_cast<Element&>(*node);
            std::weak_ptr<Node> held = node->shared_from_this();
            const auto values = m_host.computedStyle(element);
            duk_push_number(c, m_host.document().isConnected(*node) ? double(values.size()) : 0);
            duk_put_prop_string(c, -2, "length");
            for (const auto& [name, value] : values) {
                std::string camel;
                for (size_t i = 0; i < name.size(); ++i)
                    camel += name[i] == '-' && i + 1 < name.size() ? char(name[++i] - 32) : name[i];
                // What the element's box decides is read when asked for: the page is laid out then.
                if (name == "transform" || name == "transform-origin") {
                    for (const std::string& key : {name, camel})
                        accessor(-1, key.c_str(), [this, held, property = name](duk_context* c) {
                            auto still = held.lock();
                            pushString(
                                c, still ? m_host.boxDependentStyle(static_cast<Element&>(*still), property)
                                         : std::string());
                            return duk_ret_t(1);
                        });
                    continue;
                }
                putString(c, name.c_str(), value);
                putString(c, camel.c_str(), value);
            }
            method(
                -1, "getPropertyValue",
                [](duk_context* c) {
                    std::string name = stringArgument(c, 0);
                    duk_push_this(c);
                    duk_get_prop_string(c, -1, name.c_str());
                    if (!duk_is_string(c, -1))
                        duk_push_string(c, "");
                    return duk_ret_t(1);
                },
                1);
            return duk_ret_t(1);
        },
        2);
}

void ScriptBindings::installLocation()
{
    duk_context* c = m_context;
    duk_push_heap_stash(c);
    duk_push_object(c);
    m_location = duk_get_heapptr(c, -1);
    auto href = [this](duk_context* c) {
        pushString(c, m_host.document().url());
        return duk_ret_t(1);
    };
    accessor(-1, "href", href, navigation(false));
    method(-1, "toString", href, 0);
    method(-1, "assign", navigation(false), 1);
    method(-1, "replace", navigation(true), 1);
    method(
        -1, "reload",
        [this](duk_context*) {
            m_host.navigate(m_host.document().url(), NavigationType::Reload, true, false);
            return duk_ret_t(0);
        },
        0);
    // The address's parts, as a link has them (its setters are the link's alone).
    for (std::string_view name : detail::UrlParts::Names) {
        if (name == "username" || name == "password")
            continue;
        accessor(-1, std::string(name).c_str(), [this, name](duk_context* c) {
            auto parts = detail::UrlParts::parse(m_host.document().url());
            pushString(c, parts ? parts->part(name) : std::string());
            return duk_ret_t(1);
        });
    }
    duk_put_prop_string(c, -2, "location");
    duk_pop(c);

    duk_push_global_object(c);
    defineLocationAccessor();
    duk_pop(c);
}

// window.location and document.location: reading gives the object, assigning navigates.
void ScriptBindings::defineLocationAccessor()
{
    accessor(
        -1, "location",
        [this](duk_context* c) {
            duk_push_heapptr(c, m_location);
            return duk_ret_t(1);
        },
        navigation(false));
}

ScriptHeap::Native ScriptBindings::navigation(bool replace)
{
    return [this, replace](duk_context* c) {
        m_host.navigate(stringArgument(c, 0), NavigationType::Other, replace, false);
        return duk_ret_t(0);
    };
}

// new Image(width, height): an img element as document.createElement('img') makes one, the sizes
// given as its attributes; its src loads (and counts) as any picture's, in the document or not.
void ScriptBindings::installImage()
{
    // Its prototype leads to the elements' and the nodes': made when script first reads the name.
    defineLazily(
        "Image",
        [this](duk_context* c) {
            reach(Prototype::Image);
            m_heap.pushFunction(
                [this](duk_context* c) {
                    if (!duk_is_constructor_call(c))
                        throw DomError("TypeError",
                                       "Please use the 'new' operator: Image cannot be called as a function");
                    auto image = m_host.document().createElement("img");
                    for (duk_idx_t i = 0; i < 2; ++i)
                        if (!duk_is_undefined(c, i))
                            image->setAttribute(i ? "height" : "width", std::to_string(duk_to_uint32(c, i)));
                    pushNode(image.get());
                    return duk_ret_t(1);
                },
                2);
            duk_push_heapptr(c, m_imageProto);
            duk_put_prop_string(c, -2, "prototype");
        },
        true);
}

void ScriptBindings::installImageElement()
{
    duk_context* c = m_context;
    // What pages read of a picture before they draw it: whether it has come (its own size is
    // naturalWidth and naturalHeight, the element's).
    duk_push_heapptr(c, m_imageProto);
    accessor(-1, "complete", [this](duk_context* c) {
        Element& image = thisElement(c);
        auto address = image.attribute("src");
        duk_push_boolean(c, !address || address->empty() || m_host.naturalSizeOf(image));
        return duk_ret_t(1);
    });
    duk_pop(c);
}

void ScriptBindings::installTimers()
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    for (bool repeats : {false, true}) {
        method(-1, repeats ? "setInterval" : "setTimeout", [this, repeats](duk_context* c) {
            double milliseconds = duk_get_top(c) > 1 ? duk_to_number(c, 1) : 0;
            if (!std::isfinite(milliseconds) || milliseconds < 0)
                milliseconds = 0;
            double seconds = milliseconds / 1000;
            if (repeats)
                seconds = std::max(seconds, MinimumInterval);
            duk_idx_t count = duk_get_top(c);
            int id = m_nextTimer++;
            if (!m_host.startTimer(id, seconds, repeats)) {
                duk_push_int(c, 0); // no timer: clearing it does nothing
                return duk_ret_t(1);
            }
            m_timerRepeats[id] = repeats;
            // The entry: the function (or code text) and the arguments after the delay. A timer
            // whose entry could not be made (out of memory) fails when it runs.
            duk_idx_t entry = duk_push_array(c);
            duk_dup(c, 0);
            if (!duk_is_callable(c, -1))
                duk_to_string(c, -1);
            duk_put_prop_index(c, entry, 0);
            for (duk_idx_t i = 2; i < count; ++i) {
                duk_dup(c, i);
                duk_put_prop_index(c, entry, duk_uarridx_t(i - 1));
            }
            duk_push_heapptr(c, m_timerFunctions);
            duk_dup(c, entry);
            duk_put_prop_index(c, -2, duk_uarridx_t(id));
            duk_push_int(c, id);
            return duk_ret_t(1);
        });
    }
    for (const char* name : {"clearTimeout", "clearInterval"}) {
        method(
            -1, name,
            [this](duk_context* c) {
                int id = duk_to_int(c, 0);
                if (!m_timerRepeats.count(id))
                    return duk_ret_t(0);
                m_host.cancelTimer(id);
                forgetTimer(id);
                return duk_ret_t(0);
            },
            1);
    }
    duk_pop(c);
}

int ScriptBindings::nativeTimer(std::function<void()> run, std::function<void()> gone)
{
    int id = -int(m_nativeTimers.size()) - 1;
    m_nativeTimers[id] = {std::move(run), std::move(gone)};
    return id;
}

void ScriptBindings::runTimer(int id)
{
    if (auto native = m_nativeTimers.find(id); native != m_nativeTimers.end()) {
        native->second.run();
        return;
    }
    auto it = m_timerRepeats.find(id);
    if (it == m_timerRepeats.end())
        return;
    bool repeats = it->second;
    if (!repeats)
        m_timerRepeats.erase(it);
    protect([&] { runTimerFunction(id, repeats); });
}

void ScriptBindings::runTimerFunction(int id, bool repeats)
{
    duk_context* c = m_context;
    duk_push_heapptr(c, m_timerFunctions);
    duk_get_prop_index(c, -1, duk_uarridx_t(id));
    if (!repeats)
        duk_del_prop_index(c, -2, duk_uarridx_t(id));
    duk_idx_t entry = duk_get_top_index(c);
    duk_get_prop_index(c, entry, 0);
    if (duk_is_string(c, -1)) {
        std::string code = stringArgument(c, -1);
        duk_pop_3(c);
        reportFailure(m_heap.run(code, "timer"), "Timer");
        return;
    }
    duk_push_global_object(c);
    duk_idx_t arguments = 0;
    for (duk_uarridx_t i = 1, count = duk_get_length(c, entry); i < count; ++i, ++arguments)
        duk_get_prop_index(c, entry, i);
    reportFailure(m_heap.call(arguments, true), "Timer");
    duk_pop_2(c);
}

void ScriptBindings::forgetTimer(int id)
{
    if (auto native = m_nativeTimers.find(id); native != m_nativeTimers.end()) {
        native->second.gone();
        return;
    }
    if (!m_timerRepeats.erase(id))
        return;
    protect([&] {
        duk_push_heapptr(m_context, m_timerFunctions);
        duk_del_prop_index(m_context, -1, duk_uarridx_t(id));
        duk_pop(m_context);
    });
}

void ScriptBindings::forgetTimers()
{
    protect([this] { replaceTimerFunctions(); });
    m_timerRepeats.clear();
    for (auto& entry : m_nativeTimers)
        entry.second.gone();
}

void ScriptBindings::replaceTimerFunctions()
{
    duk_context* c = m_context;
    m_timerFunctions = stashObject("timers", Stashed::Bare);
    duk_pop(c);
}

} // namespace WebKit
