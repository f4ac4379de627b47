// Inline SVG's elements in the page's script bindings: getBBox(), the box of what an element draws
// in its own user space (SvgGeometry), as logos and banners centre themselves by it. An element out
// of the document, or one that draws nothing, has the empty box at 0, 0.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class SvgBindings final : public BindingFamily {
public:
    explicit SvgBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
