#include "platform/webkit/detail/LinkBindings.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"
#include "platform/webkit/detail/UrlParts.h"

#include <string>

namespace WebKit {

std::optional<detail::UrlParts> LinkBindings::partsOf(const Element& link) const
{
    const std::string* address = link.attributeValue("href");
    auto resolved = address ? m_bindings.host().resolve(*address) : std::nullopt;
    return resolved ? detail::UrlParts::parse(*resolved) : std::nullopt;
}

void LinkBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.prototype(ScriptBindings::Prototype::Link));
    // href: the address serialised, or the attribute as written when it is no URL.
    auto href = [this](duk_context* c) {
        Element& link = m_bindings.thisElement(c);
        auto parts = partsOf(link);
        ScriptBindings::pushString(c, parts ? parts->href() : link.attribute("href").value_or(""));
        return duk_ret_t(1);
    };
    m_bindings.accessor(-1, "href", href, [this](duk_context* c) {
        m_bindings.thisElement(c).setAttribute("href", ScriptBindings::stringArgument(c, 0));
        return duk_ret_t(0);
    });
    m_bindings.method(-1, "toString", href, 0);
    for (std::string_view name : detail::UrlParts::Names) {
        auto get = [this, name](duk_context* c) {
            auto parts = partsOf(m_bindings.thisElement(c));
            ScriptBindings::pushString(c, parts ? parts->part(name) : name == "protocol" ? ":" : "");
            return duk_ret_t(1);
        };
        ScriptHeap::Native set;
        if (name != "origin")
            set = [this, name](duk_context* c) {
                Element& link = m_bindings.thisElement(c);
                if (auto parts = partsOf(link)) {
                    parts->set(name, ScriptBindings::stringArgument(c, 0));
                    link.setAttribute("href", parts->href());
                }
                return duk_ret_t(0);
            };
        m_bindings.accessor(-1, std::string(name).c_str(), get, set);
    }
    duk_pop(c);
}

} // namespace WebKit
