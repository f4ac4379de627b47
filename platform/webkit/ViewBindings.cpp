// The page's view as its script bindings measure it, beside the element's box (offset*, client*,
// getBoundingClientRect in DomBindings): the element painted at a point of the view
// (elementFromPoint), an element's boxes (getClientRects), its borders (clientTop, clientLeft),
// how far it is scrolled and how much it holds (scrollTop, scrollLeft, scrollWidth,
// scrollHeight: only the page itself scrolls here, its root answering the view's scroll), and
// the window's scroll position (pageXOffset, pageYOffset, scrollX, scrollY). Libraries measure
// with these (jQuery's offset(), scrollTop() and width()).
#include "platform/webkit/Document.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cmath>

namespace WebKit {

void ScriptBindings::installView()
{
    duk_context* c = m_context;
    duk_push_heapptr(c, m_documentProto);
    // The element painted topmost at a point of the view (in the viewport's coordinates); null
    // outside the view, or for a document script made, which is not shown.
    method(
        -1, "elementFromPoint",
        [this](duk_context* c) {
            double x = duk_to_number(c, 0), y = duk_to_number(c, 1);
            const CoreGraphics::Size& view = m_host.settings().viewport;
            if (!isPageDocument(c) || !std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 ||
                x >= view.width || y >= view.height) {
                duk_push_null(c);
                return duk_ret_t(1);
            }
            CoreGraphics::Point scroll = m_host.scrollPosition();
            Element* element = m_host.layout().elementAt({x + scroll.x, y + scroll.y});
            pushNode(element ? element : m_host.document().documentElement());
            return duk_ret_t(1);
        },
        2);
    duk_pop(c);

    duk_push_heapptr(c, m_elementProto);
    // The border box in the viewport's coordinates, as getBoundingClientRect gives it; none for an
    // element that takes no room.
    method(
        -1, "getClientRects",
        [this](duk_context* c) {
            Element& element = thisElement(c);
            duk_push_array(c);
            if (auto frame = m_host.frameOf(element)) {
                duk_push_this(c);
                duk_get_prop_string(c, -1, "getBoundingClientRect");
                duk_swap_top(c, -2);
                duk_call_method(c, 0);
                duk_put_prop_index(c, -2, 0);
            }
            return duk_ret_t(1);
        },
        0);
    // The widths of the left and top borders: the border box's corner to the padding box's.
    for (bool top : {true, false}) {
        accessor(-1, top ? "clientTop" : "clientLeft", [this, top](duk_context* c) {
            Element& element = thisElement(c);
            auto frame = m_host.frameOf(element);
            auto padding = frame ? m_host.clientBoxOf(element) : std::nullopt;
            double width = 0;
            if (frame && padding)
                width = top ? padding->origin.y - frame->origin.y : padding->origin.x - frame->origin.x;
            duk_push_number(c, std::round(width));
            return duk_ret_t(1);
        });
    }
    // The root scrolls with the view; nothing else scrolls in this layout.
    for (bool top : {true, false}) {
        accessor(
            -1, top ? "scrollTop" : "scrollLeft",
            [this, top](duk_context* c) {
                Element& element = thisElement(c);
                double offset = 0;
                if (&element == m_host.document().documentElement()) {
                    CoreGraphics::Point scroll = m_host.scrollPosition();
                    offset = top ? scroll.y : scroll.x;
                }
                duk_push_number(c, offset);
                return duk_ret_t(1);
            },
            [](duk_context*) { return duk_ret_t(0); });
    }
    // What the element holds: the document's size for the root, else its padding box.
    for (bool height : {true, false}) {
        accessor(-1, height ? "scrollHeight" : "scrollWidth", [this, height](duk_context* c) {
            Element& element = thisElement(c);
            double size = 0;
            if (&element == m_host.document().documentElement()) {
                CoreGraphics::Size content = m_host.layout().contentSize();
                const CoreGraphics::Size& view = m_host.settings().viewport;
                size = height ? std::max(content.height, view.height) : std::max(content.width, view.width);
            } else if (auto box = m_host.clientBoxOf(element)) {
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
        accessor(-1, scroll.name, [this, scroll](duk_context* c) {
            CoreGraphics::Point position = m_host.scrollPosition();
            duk_push_number(c, scroll.vertical ? position.y : position.x);
            return duk_ret_t(1);
        });
    }
    duk_pop(c);
}

} // namespace WebKit
