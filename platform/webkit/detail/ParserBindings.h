// DOMParser in the page's script bindings: text made into a document of its own, which is not
// shown and runs nothing (its scripts never run, its pictures never load). "text/html" goes
// through the page's HTML parser; the XML types through the platform's XML reader
// (Foundation::XMLParser), which refuses a document type declaration and so expands no entity
// but the predefined ones: malformed XML gives a document whose root is a parsererror element
// saying where and why, as browsers answer. Both are bounded as the page's markup is: the parse
// is cut off (a RangeError) once the entry's time is up or the page's memory is spent, and the
// documents count against the page's memory budget.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class ParserBindings final : public BindingFamily {
public:
    explicit ParserBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
