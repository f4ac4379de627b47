#include "platform/webkit/detail/ViewBindings.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cmath>

namespace WebKit {

duk_ret_t ViewBindings::elementFromPoint(duk_context* c)
{
    double x = duk_to_number(c, 0), y = duk_to_number(c, 1);
    const CoreGraphics::Size& view = m_bindings.host().settings().viewport;
    if (!m_bindings.isPageDocument(c) || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 ||
        x >= view.width || y >= view.height) {
        duk_push_null(c);
        return 1;
    }
    CoreGraphics::Point scroll = m_bindings.host().scrollPosition();
    Element* element = m_bindings.host().elementAt({x + scroll.x, y + scroll.y});
    m_bindings.pushNode(element ? element : m_bindings.host().document().documentElement());
    return 1;
}

duk_ret_t ViewBindings::getClientRects(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    duk_push_array(c);
    if (auto frame = m_bindings.host().frameOf(element)) {
        duk_push_this(c);
        duk_get_prop_string(c, -1, "getBoundingClientRect");
        duk_swap_top(c, -2);
        duk_call_method(c, 0);
        duk_put_prop_index(c, -2, 0);
    }
    return 1;
}

void ViewBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.documentPrototype());
    // The element painted topmost at a point of the view (in the viewport's coordinates); null
    // outside the view, or for a document script made, which is not shown.
    m_bindings.method(
        -1, "elementFromPoint", [this](duk_context* c) { return elementFromPoint(c); }, 2);
    duk_pop(c);

    duk_push_heapptr(c, m_bindings.elementPrototype());
    // The border box in the viewport's coordinates, as getBoundingClientRect gives it; none for an
    // element that takes no room.
    m_bindings.method(
        -1, "getClientRects", [this](duk_context* c) { return getClientRects(c); }, 0);
    // The widths of the left and top borders: the border box's corner to the padding box's.
    for (bool top : {true, false}) {
        m_bindings.accessor(-1, top ? "clientTop" : "clientLeft", [this, top](duk_context* c) {
            Element& element = m_bindings.thisElement(c);
            auto frame = m_bindings.host().frameOf(element);
            auto padding = frame ? m_bindings.host().clientBoxOf(element) : std::nullopt;
            double width = 0;
            if (frame && padding)
                width = top ? padding->origin.y - frame->origin.y : padding->origin.x - frame->origin.x;
            duk_push_number(c, std::round(width));
            return duk_ret_t(1);
        });
    }
    // The root scrolls with the view; nothing else scrolls in this layout.
    for (bool top : {true, false}) {
        m_bindings.accessor(
            -1, top ? "scrollTop" : "scrollLeft",
            [this, top](duk_context* c) {
                Element& element = m_bindings.thisElement(c);
                double offset = 0;
                if (&element == m_bindings.host().document().documentElement()) {
                    CoreGraphics::Point scroll = m_bindings.host().scrollPosition();
                    offset = top ? scroll.y : scroll.x;
                }
                duk_push_number(c, offset);
                return duk_ret_t(1);
            },
            [](duk_context*) { return duk_ret_t(0); });
    }
    // What the element holds: the document's size for the root, else its padding box.
    for (bool height : {true, false}) {
        m_bindings.accessor(-1, height ? "scrollHeight" : "scrollWidth", [this, height](duk_context* c) {
            Element& element = m_bindings.thisElement(c);
            double size = 0;
            if (&element == m_bindings.host().document().documentElement()) {
                CoreGraphics::Size content = m_bindings.host().contentSize();
                const CoreGraphics::Size& view = m_bindings.host().settings().viewport;
                size = height ? std::max(content.height, view.height) : std::max(content.width, view.width);
            } else if (auto box = m_bindings.host().clientBoxOf(element)) {
                size = height ? box->height() : box->width();
            }
            duk_push_number(c, std::round(size));
            return duk_ret_t(1);
        });
    }
    duk_pop(c);

    // The window's scroll position, where nothing else defined it.
    duk_push_global_object(c);
    struct Scroll {
        const char* name;
        bool vertical;
    };
    for (Scroll scroll : {Scroll{"pageXOffset", false}, Scroll{"pageYOffset", true}, Scroll{"scrollX", false},
                          Scroll{"scrollY", true}}) {
        if (duk_has_prop_string(c, -1, scroll.name))
            continue;
        m_bindings.accessor(-1, scroll.name, [this, scroll](duk_context* c) {
            CoreGraphics::Point position = m_bindings.host().scrollPosition();
            duk_push_number(c, scroll.vertical ? position.y : position.x);
            return duk_ret_t(1);
        });
    }
    duk_pop(c);
}

} // namespace WebKit
