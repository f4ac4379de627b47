// Links' addresses in the page's script bindings (<a> and <area>): href as browsers serialise it,
// its parts (protocol, host, hostname, port, pathname, search, hash, origin, username, password)
// read as `location` reads its own (UrlParts) and set by writing the whole address back into
// the href attribute, and toString() giving href. Libraries parse addresses with a link (jQuery
// and Zepto tell a request of another origin so). A link without an address, or with one that
// is no URL, has no parts: its protocol is ":" and the rest "", and setting one does nothing.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include <optional>

namespace WebKit {

class Element;
class ScriptBindings;

namespace detail {
class UrlParts;
}

class LinkBindings final : public BindingFamily {
public:
    explicit LinkBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    // The link's address in parts; none without one that is a URL.
    std::optional<detail::UrlParts> partsOf(const Element& link) const;

    ScriptBindings& m_bindings;
};

} // namespace WebKit
