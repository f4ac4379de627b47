#include "platform/webkit/detail/MediaQueries.h"

#include "platform/webkit/Node.h"
#include "platform/webkit/detail/CssSheet.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <string>

namespace WebKit {

namespace {

// The listener list of the MediaQueryList `this` (made when `make`), pushed; false (nothing
// pushed) when it has none.
bool pushMediaListeners(duk_context* c, bool make)
{
    duk_push_this(c);
    if (duk_get_prop_string(c, -1, HiddenKeys::MediaListeners)) {
        duk_remove(c, -2);
        return true;
    }
    duk_pop(c);
    if (!make) {
        duk_pop(c);
        return false;
    }
    duk_push_array(c);
    duk_dup_top(c);
    duk_put_prop_string(c, -3, HiddenKeys::MediaListeners);
    duk_remove(c, -2);
    return true;
}

// The place of `listener` (at `index`) in the list on top of the stack, or -1.
int mediaListenerPlace(duk_context* c, duk_idx_t index)
{
    for (duk_uarridx_t i = 0, count = duk_get_length(c, -1); i < count; ++i) {
        duk_get_prop_index(c, -1, i);
        bool same = duk_strict_equals(c, -1, index);
        duk_pop(c);
        if (same)
            return int(i);
    }
    return -1;
}

} // namespace

MediaQueries::MediaQueries(ScriptBindings& bindings) : m_bindings(bindings) {}

bool MediaQueries::matches(const char* media)
{
    const PageSettings& settings = m_bindings.host().settings();
    detail::MediaFacts facts;
    facts.width = settings.viewport.width;
    facts.height = settings.viewport.height;
    facts.deviceWidth = settings.screen.width;
    facts.deviceHeight = settings.screen.height;
    facts.pixelRatio = settings.devicePixelRatio;
    return detail::mediaQueryListMatches(detail::parseMediaQueryList(media), facts);
}

duk_ret_t MediaQueries::matches2(duk_context* c)
{
    duk_push_this(c);
    duk_get_prop_string(c, -1, HiddenKeys::MediaText);
    duk_push_boolean(c, duk_is_string(c, -1) && matches(duk_get_string(c, -1)));
    return 1;
}

duk_ret_t MediaQueries::matchMedia(duk_context* c)
{
    if (duk_get_top(c) < 1)
        throw DomError("TypeError",
                       "Failed to execute 'matchMedia' on 'Window': 1 argument required, but only 0 "
                       "present.");
    std::string media =
        detail::serializeMediaQueryList(detail::parseMediaQueryList(ScriptBindings::stringArgument(c, 0)));
    duk_push_object(c);
    duk_push_heapptr(c, m_prototype);
    duk_set_prototype(c, -2);
    ScriptBindings::pushString(c, media);
    duk_put_prop_string(c, -2, HiddenKeys::MediaText);
    duk_push_boolean(c, matches(media.c_str()));
    duk_put_prop_string(c, -2, HiddenKeys::MediaMatched);
    return 1;
}

void MediaQueries::install()
{
    duk_context* c = m_bindings.heap().context();
    m_kept = m_bindings.stashObject("mediaQueryLists", ScriptBindings::Stashed::Array);
    m_prototype = m_bindings.stashObject("mediaQueryListProto");
    duk_pop_2(c);

    duk_push_heapptr(c, m_prototype);
    m_bindings.accessor(-1, "media", [](duk_context* c) {
        duk_push_this(c);
        duk_get_prop_string(c, -1, HiddenKeys::MediaText);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "matches", [this](duk_context* c) { return matches2(c); });
    m_bindings.accessor(
        -1, "onchange",
        [](duk_context* c) {
            duk_push_this(c);
            if (!duk_get_prop_string(c, -1, HiddenKeys::MediaOnChange))
                duk_push_null(c);
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            duk_push_this(c);
            duk_dup(c, 0);
            if (!duk_is_callable(c, -1)) {
                duk_pop(c);
                duk_push_null(c);
            }
            duk_put_prop_string(c, -2, HiddenKeys::MediaOnChange);
            keep(-1);
            return duk_ret_t(0);
        });
    // addListener(f) and addEventListener('change', f): one listener once; the removals alike.
    auto add = [this](duk_idx_t listener) {
        return [this, listener](duk_context* c) {
            if (listener == 1 && ScriptBindings::stringArgument(c, 0) != "change")
                return duk_ret_t(0);
            if (!duk_is_callable(c, listener))
                return duk_ret_t(0);
            pushMediaListeners(c, true);
            if (mediaListenerPlace(c, listener) < 0) {
                duk_dup(c, listener);
                duk_put_prop_index(c, -2, duk_get_length(c, -2));
            }
            duk_push_this(c);
            keep(-1);
            return duk_ret_t(0);
        };
    };
    auto remove = [](duk_idx_t listener) {
        return [listener](duk_context* c) {
            if (listener == 1 && ScriptBindings::stringArgument(c, 0) != "change")
                return duk_ret_t(0);
            if (!pushMediaListeners(c, false))
                return duk_ret_t(0);
            int place = mediaListenerPlace(c, listener);
            if (place < 0)
                return duk_ret_t(0);
            // A new list, so that telling the old one goes on over what it had.
            duk_push_array(c);
            for (duk_uarridx_t i = 0, j = 0, count = duk_get_length(c, -2); i < count; ++i) {
                if (int(i) == place)
                    continue;
                duk_get_prop_index(c, -2, i);
                duk_put_prop_index(c, -2, j++);
            }
            duk_push_this(c);
            duk_swap_top(c, -2);
            duk_put_prop_string(c, -2, HiddenKeys::MediaListeners);
            return duk_ret_t(0);
        };
    };
    m_bindings.method(-1, "addListener", add(0), 1);
    m_bindings.method(-1, "removeListener", remove(0), 1);
    m_bindings.method(-1, "addEventListener", add(1), 3);
    m_bindings.method(-1, "removeEventListener", remove(1), 3);
    duk_pop(c);

    duk_push_global_object(c);
    m_bindings.method(
        -1, "matchMedia", [this](duk_context* c) { return matchMedia(c); }, DUK_VARARGS);
    duk_pop(c);
}

void MediaQueries::keep(duk_idx_t index)
{
    duk_context* c = m_bindings.heap().context();
    index = duk_normalize_index(c, index);
    if (duk_get_prop_string(c, index, HiddenKeys::MediaKept) && duk_to_boolean(c, -1)) {
        duk_pop(c);
        return;
    }
    duk_pop(c);
    duk_push_true(c);
    duk_put_prop_string(c, index, HiddenKeys::MediaKept);
    duk_push_heapptr(c, m_kept);
    duk_dup(c, index);
    duk_put_prop_index(c, -2, duk_get_length(c, -2));
    duk_pop(c);
}

void MediaQueries::viewChanged()
{
    duk_context* c = m_bindings.heap().context();
    ScriptHeap& heap = m_bindings.heap();
    duk_uarridx_t count = 0;
    heap.protect([&](duk_context*) {
        duk_push_heapptr(c, m_kept);
        count = duk_get_length(c, -1);
        duk_pop(c);
    });
    for (duk_uarridx_t i = 0; i < count && !heap.isDisabled(); ++i) {
        std::string error;
        if (!heap.protect(
                [&](duk_context*) {
                    duk_push_heapptr(c, m_kept);
                    duk_get_prop_index(c, -1, i);
                    duk_get_prop_string(c, -1, HiddenKeys::MediaText);
                    bool now = duk_is_string(c, -1) && matches(duk_get_string(c, -1));
                    duk_pop(c);
                    duk_get_prop_string(c, -1, HiddenKeys::MediaMatched);
                    bool before = duk_to_boolean(c, -1);
                    duk_pop(c);
                    if (now != before) {
                        duk_push_boolean(c, now);
                        duk_put_prop_string(c, -2, HiddenKeys::MediaMatched);
                        tell(duk_get_top_index(c), now);
                    }
                    duk_pop_2(c);
                },
                &error))
            m_bindings.host().console("error", error);
    }
}

// Calls the list's listeners, then its onchange, each with an event of the change.
void MediaQueries::tell(duk_idx_t list, bool matches)
{
    duk_context* c = m_bindings.heap().context();
    ScriptHeap& heap = m_bindings.heap();
    duk_push_object(c);
    duk_idx_t event = duk_get_top_index(c);
    duk_push_string(c, "change");
    duk_put_prop_string(c, event, "type");
    duk_get_prop_string(c, list, HiddenKeys::MediaText);
    duk_put_prop_string(c, event, "media");
    duk_push_boolean(c, matches);
    duk_put_prop_string(c, event, "matches");
    duk_dup(c, list);
    duk_put_prop_string(c, event, "target");
    duk_dup(c, list);
    duk_put_prop_string(c, event, "currentTarget");
    // The listeners as they were when the change came, then onchange.
    duk_push_array(c);
    duk_uarridx_t told = 0;
    if (duk_get_prop_string(c, list, HiddenKeys::MediaListeners)) {
        for (duk_uarridx_t i = 0, count = duk_get_length(c, -1); i < count; ++i) {
            duk_get_prop_index(c, -1, i);
            duk_put_prop_index(c, -3, told++);
        }
    }
    duk_pop(c);
    duk_get_prop_string(c, list, HiddenKeys::MediaOnChange);
    duk_put_prop_index(c, -2, told);
    for (duk_uarridx_t i = 0, count = duk_get_length(c, -1); i < count && !heap.isDisabled(); ++i) {
        duk_get_prop_index(c, -1, i);
        if (!duk_is_callable(c, -1)) {
            duk_pop(c);
            continue;
        }
        duk_dup(c, list);
        duk_dup(c, event);
        m_bindings.reportFailure(heap.call(1, true), "Media query listener");
    }
    duk_pop_2(c);
}

} // namespace WebKit
