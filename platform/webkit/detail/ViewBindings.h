// The page's view as its script bindings measure it, beside the element's box (offset*, client*,
// getBoundingClientRect in DomBindings): the element painted at a point of the view
// (elementFromPoint), an element's boxes (getClientRects), its borders (clientTop, clientLeft),
// how far it is scrolled and how much it holds (scrollTop, scrollLeft, scrollWidth,
// scrollHeight: only the page itself scrolls here, its root answering the view's scroll), and
// the window's scroll position (pageXOffset, pageYOffset, scrollX, scrollY). Libraries measure
// with these (jQuery's offset(), scrollTop() and width()).
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

namespace WebKit {

class ScriptBindings;

class ViewBindings final : public BindingFamily {
public:
    explicit ViewBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;

    // The methods and accessors script calls.
    duk_ret_t elementFromPoint(duk_context* c);
    duk_ret_t getClientRects(duk_context* c);
};

} // namespace WebKit
