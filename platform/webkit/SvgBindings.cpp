#include "platform/webkit/detail/SvgBindings.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"
#include "platform/webkit/detail/SvgGeometry.h"

namespace WebKit {

void SvgBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.prototype(ScriptBindings::Prototype::Svg));
    m_bindings.method(
        -1, "getBBox",
        [this](duk_context* c) {
            Element& element = m_bindings.thisElement(c);
            std::optional<CoreGraphics::Rect> box;
            if (m_bindings.host().document().isConnected(element))
                box = detail::SvgGeometry::boxOf(element);
            const CoreGraphics::Rect shown = box.value_or(CoreGraphics::Rect{});
            duk_push_object(c);
            for (auto [name, value] :
                 {std::pair{"x", shown.minX()}, std::pair{"y", shown.minY()},
                  std::pair{"width", shown.size.width}, std::pair{"height", shown.size.height}}) {
                duk_push_number(c, value);
                duk_put_prop_string(c, -2, name);
            }
            return duk_ret_t(1);
        },
        0);
    duk_pop(c);
}

} // namespace WebKit
