// Scrolling in the page's script bindings: scrollTo / scroll / scrollBy move the view's scroll
// position as the page's frame holds it (PageClient::pageScrollsTo, which keeps it within the
// page), and scrollX / scrollY / pageXOffset / pageYOffset read it back at once; a move fires
// scroll at the document (bubbling to the window) on a later turn, as browsers do.
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace WebKit {

namespace {

// A coordinate as scrolling reads it: what is no finite number is 0.
CoreGraphics::Float scrollCoordinate(duk_context* c, duk_idx_t index)
{
    double value = duk_to_number(c, index);
    return std::isfinite(value) ? value : 0;
}

} // namespace

void ScriptBindings::installScrolling()
{
    duk_context* c = m_context;
    int scrolled = nativeTimer([this] { fire(&m_host.document(), "scroll", true, false); }, [] {});
    // `by`: the arguments are a distance from where the view stands. Either two numbers, or one
    // object with `left` and `top` (a missing one keeps its coordinate).
    auto scroll = [this, scrolled](bool by) {
        return [this, scrolled, by](duk_context* c) {
            const CoreGraphics::Point from = m_host.scrollPosition();
            CoreGraphics::Point to = by ? CoreGraphics::Point{0, 0} : from;
            if (duk_is_object(c, 0)) {
                for (auto [name, coordinate] : {std::pair{"left", &to.x}, std::pair{"top", &to.y}}) {
                    if (duk_get_prop_string(c, 0, name) && !duk_is_undefined(c, -1))
                        *coordinate = scrollCoordinate(c, -1);
                    duk_pop(c);
                }
            } else if (duk_get_top(c) >= 2) {
                to = {scrollCoordinate(c, 0), scrollCoordinate(c, 1)};
            } else if (duk_get_top(c) == 1) {
                duk_error_raw(c, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__,
                              "Failed to execute 'scrollTo' on 'Window': The provided value is not of type "
                              "'ScrollToOptions'.");
            } else {
                return duk_ret_t(0);
            }
            if (by)
                to = {from.x + to.x, from.y + to.y};
            m_host.client().pageScrollsTo(m_host.page(), to);
            const CoreGraphics::Point now = m_host.scrollPosition();
            if (now.x != from.x || now.y != from.y)
                m_host.startTimer(scrolled, 0, false);
            return duk_ret_t(0);
        };
    };
    duk_push_global_object(c);
    method(-1, "scrollTo", scroll(false), DUK_VARARGS);
    method(-1, "scroll", scroll(false), DUK_VARARGS);
    method(-1, "scrollBy", scroll(true), DUK_VARARGS);
    for (const auto& fact : std::initializer_list<std::pair<const char*, bool>>{
             {"scrollX", true}, {"pageXOffset", true}, {"scrollY", false}, {"pageYOffset", false}}) {
        bool across = fact.second;
        accessor(-1, fact.first, [this, across](duk_context* c) {
            const CoreGraphics::Point at = m_host.scrollPosition();
            duk_push_number(c, across ? at.x : at.y);
            return duk_ret_t(1);
        });
    }
    duk_pop(c);
}

} // namespace WebKit
