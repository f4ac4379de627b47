// matchMedia in the page's script bindings: MediaQueryList objects with `media` (the query list as
// browsers write it back) and `matches` (evaluated when read, against the view's size, the screen's
// size and its pixel ratio, as the style sheets' @media is), and listeners (addListener,
// addEventListener('change'), onchange) that hear a change of `matches` when the view is turned or
// resized (ScriptBindings::viewChanged), each with an event carrying `matches` and `media`. A list
// with listeners stays for as long as the page does.
#pragma once

#include "duktape.h"

namespace WebKit {

class ScriptBindings;

class MediaQueries {
public:
    explicit MediaQueries(ScriptBindings& bindings);
    MediaQueries(const MediaQueries&) = delete;
    MediaQueries& operator=(const MediaQueries&) = delete;

    // The view changed: each list with listeners whose `matches` changed tells them.
    void viewChanged();

private:
    void install();
    // Whether the query list (as written back) holds for the view now.
    bool matches(const char* media);
    // Keeps the list at `index` with the page from now on (it has a listener).
    void keep(duk_idx_t index);
    void tell(duk_idx_t list, bool matches);

    ScriptBindings& m_bindings;
    void* m_prototype = nullptr;
    void* m_kept = nullptr; // an array of the lists with listeners
};

} // namespace WebKit
