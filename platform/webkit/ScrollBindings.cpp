#include "platform/webkit/detail/ScrollBindings.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/detail/FrameCalls.h"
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

void ScrollBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    int scrolled = m_bindings.nativeTimer(
        [this] { m_bindings.fire(&m_bindings.host().document(), "scroll", true, false); }, [] {});
    // `by`: the arguments are a distance from where the view stands. Either two numbers, or one
    // object with `left` and `top` (a missing one keeps its coordinate).
    auto scroll = [this, scrolled](bool by) {
        return [this, scrolled, by](duk_context* c) {
            const CoreGraphics::Point from = m_bindings.host().scrollPosition();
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
                throw DomError("TypeError",
                               "Failed to execute 'scrollTo' on 'Window': The provided value is not of type "
                               "'ScrollToOptions'.");
            } else {
                return duk_ret_t(0);
            }
            if (by)
                to = {from.x + to.x, from.y + to.y};
            m_frame.scrollTo(to);
            const CoreGraphics::Point now = m_bindings.host().scrollPosition();
            if (now.x != from.x || now.y != from.y)
                m_bindings.host().startTimer(scrolled, 0, false);
            return duk_ret_t(0);
        };
    };
    duk_push_global_object(c);
    m_bindings.method(-1, "scrollTo", scroll(false), DUK_VARARGS);
    m_bindings.method(-1, "scroll", scroll(false), DUK_VARARGS);
    m_bindings.method(-1, "scrollBy", scroll(true), DUK_VARARGS);
    for (const auto& fact : std::initializer_list<std::pair<const char*, bool>>{
             {"scrollX", true}, {"pageXOffset", true}, {"scrollY", false}, {"pageYOffset", false}}) {
        bool across = fact.second;
        m_bindings.accessor(-1, fact.first, [this, across](duk_context* c) {
            const CoreGraphics::Point at = m_bindings.host().scrollPosition();
            duk_push_number(c, across ? at.x : at.y);
            return duk_ret_t(1);
        });
    }
    duk_pop(c);
}

} // namespace WebKit
