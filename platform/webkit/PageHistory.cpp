#include "platform/webkit/detail/PageHistory.h"

#include "platform/foundation/URL.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Node.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <utility>

namespace WebKit {

namespace {

constexpr const char* StateKey = "historyState";

// The address without its fragment.
std::string_view beforeFragment(std::string_view url)
{
    return url.substr(0, url.find('#'));
}

} // namespace

PageHistory::PageHistory(ScriptBindings& bindings, FrameCalls& frame)
    : m_bindings(bindings), m_frame(frame),
      m_timer(bindings.nativeTimer(
          [this] {
              int moves = std::exchange(m_moves, 0);
              ScriptHost& host = m_bindings.host();
              if (std::exchange(m_reload, false))
                  host.navigate(host.document().url(), NavigationType::Reload, true, false);
              else if (moves != 0)
                  m_frame.goThroughHistory(moves);
          },
          [this] {
              m_moves = 0;
              m_reload = false;
          }))
{
}

void PageHistory::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heap_stash(c);
    duk_push_null(c);
    duk_put_prop_string(c, -2, StateKey);
    duk_pop(c);

    duk_push_global_object(c);
    duk_push_object(c);
    m_bindings.accessor(-1, "length", [this](duk_context* c) {
        duk_push_int(c, std::max(1, m_frame.historyLength()));
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "state", [](duk_context* c) {
        duk_push_heap_stash(c);
        duk_get_prop_string(c, -1, StateKey);
        return duk_ret_t(1);
    });
    m_bindings.method(
        -1, "pushState",
        [this](duk_context*) {
            change(false);
            return duk_ret_t(0);
        },
        3);
    m_bindings.method(
        -1, "replaceState",
        [this](duk_context*) {
            change(true);
            return duk_ret_t(0);
        },
        3);
    m_bindings.method(
        -1, "back",
        [this](duk_context*) {
            go(-1);
            return duk_ret_t(0);
        },
        0);
    m_bindings.method(
        -1, "forward",
        [this](duk_context*) {
            go(1);
            return duk_ret_t(0);
        },
        0);
    m_bindings.method(
        -1, "go",
        [this](duk_context* c) {
            go(duk_to_int(c, 0));
            return duk_ret_t(0);
        },
        1);
    duk_put_prop_string(c, -2, "history");
    duk_pop(c);
}

void PageHistory::change(bool replace)
{
    duk_context* c = m_bindings.heap().context();
    ScriptHost& host = m_bindings.host();
    const char* method = replace ? "replaceState" : "pushState";
    if (duk_is_function(c, 0))
        throw DomError("DataCloneError", std::string("Failed to execute '") + method +
                                             "' on 'History': A function could not be cloned.");
    // The state as JSON: what it keeps of the value is what a later read gives back.
    std::string stateJSON;
    if (!duk_is_undefined(c, 0) && !duk_is_null(c, 0)) {
        duk_dup(c, 0);
        duk_json_encode(c, -1);
        if (duk_is_string(c, -1))
            stateJSON = ScriptBindings::stringArgument(c, -1);
        duk_pop(c);
    }
    std::string documentURL = host.document().url();
    std::string url = documentURL;
    if (!duk_is_null_or_undefined(c, 2)) {
        std::string asked = ScriptBindings::stringArgument(c, 2);
        auto resolved = host.resolve(asked);
        auto base = Foundation::URL::fromString(documentURL);
        auto target = resolved ? Foundation::URL::fromString(*resolved) : std::nullopt;
        std::string origin = base ? ScriptBindings::originOf(*base) : "null";
        // Within the page's origin only; a page without one (about:blank) may change no more
        // than its fragment.
        bool allowed = target && ScriptBindings::originOf(*target) == origin &&
                       (origin != "null" || beforeFragment(*resolved) == beforeFragment(documentURL));
        if (!allowed)
            throw DomError("SecurityError", std::string("Failed to execute '") + method +
                                                "' on 'History': A history state object with URL '" +
                                                (resolved ? *resolved : asked) +
                                                "' cannot be created in a document with origin '" + origin +
                                                "' and URL '" + documentURL + "'.");
        url = *resolved;
    }
    host.document().setURL(url);
    m_frame.changeHistory(url, stateJSON, replace);
    setState(stateJSON);
}

void PageHistory::setState(const std::string& stateJSON)
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heap_stash(c);
    if (stateJSON.empty()) {
        duk_push_null(c);
    } else {
        ScriptBindings::pushString(c, stateJSON);
        duk_json_decode(c, -1);
    }
    duk_put_prop_string(c, -2, StateKey);
    duk_pop(c);
}

void PageHistory::go(int offset)
{
    if (offset == 0)
        m_reload = true;
    else
        m_moves += offset;
    m_bindings.host().startTimer(m_timer, 0, false);
}

void PageHistory::historyMoved(const std::string& stateJSON)
{
    std::string error;
    if (!m_bindings.heap().protect([&](duk_context*) { setState(stateJSON); }, &error)) {
        m_bindings.host().console("error", error);
        return;
    }
    m_bindings.fire(nullptr, "popstate", false, false, nullptr, [](duk_context* c, duk_idx_t event) {
        duk_push_heap_stash(c);
        duk_get_prop_string(c, -1, StateKey);
        duk_put_prop_string(c, event, "state");
        duk_pop(c);
    });
}

} // namespace WebKit
