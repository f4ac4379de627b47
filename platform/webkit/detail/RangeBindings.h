// Ranges in the page's script bindings (document.createRange, new Range): a start and an end,
// each a node and an offset in it (children of an element, UTF-16 units of text), enough for
// what creatives and their libraries do with one: select a node or its contents, ask where it
// is on the screen (getBoundingClientRect, getClientRects), read its text, insert a node at its
// start, and parse markup in its context (createContextualFragment, whose scripts run once the
// fragment is put into the document, unlike innerHTML's). A range is not moved by later changes
// of the tree; an offset past its node's end counts as its end.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class RangeBindings final : public BindingFamily {
public:
    explicit RangeBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

    ScriptBindings& bindings() { return m_bindings; }
    // The ranges' prototype.
    void* prototype() const { return m_prototype; }

private:
    ScriptBindings& m_bindings;
    void* m_prototype = nullptr;
};

} // namespace WebKit
