// matchMedia in the page's script bindings: MediaQueryList objects with `media` (the query list as
// browsers write it back) and `matches` (evaluated when read, against the view's size, the screen's
// size and its pixel ratio, as the style sheets' @media is), and listeners (addListener,
// addEventListener('change'), onchange) that hear a change of `matches` when the view is turned or
// resized (ScriptBindings::viewChanged), each with an event carrying `matches` and `media`. A list
// with listeners stays for as long as the page does.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

namespace WebKit {

class ScriptBindings;

class MediaQueries final : public BindingFamily {
public:
    explicit MediaQueries(ScriptBindings& bindings);
    void install() override;

    // The view changed: each list with listeners whose `matches` changed tells them.
    void viewChanged() override;

private:
    // Whether the query list (as written back) holds for the view now.
    bool matches(const char* media);
    // Keeps the list at `index` with the page from now on (it has a listener).
    void keep(duk_idx_t index);
    void tell(duk_idx_t list, bool matches);

    ScriptBindings& m_bindings;
    void* m_prototype = nullptr;
    void* m_kept = nullptr; // an array of the lists with listeners

    // The methods and accessors script calls.
    duk_ret_t matches2(duk_context* c);
    duk_ret_t matchMedia(duk_context* c);
};

} // namespace WebKit
