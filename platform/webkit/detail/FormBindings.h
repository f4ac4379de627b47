// Form controls' properties in the page's script bindings, as libraries read and set them
// (jQuery's :checked, prop('checked'), val() of a select, Zepto's val()): the boolean attributes
// as booleans (checked, selected, disabled, readOnly, required, multiple), a control's type as
// browsers name it ("text" for an input without one, "select-one" for a select), its value (a
// textarea's text, a select's selected option's, an option's text when it has no value
// attribute; the value attribute of any other element) and a select's options and selected
// index. A control keeps its state in its attributes (FormControls), so these read and
// write the attributes; checking a radio unchecks the others of its group, as a tap does.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

namespace WebKit {

class ScriptBindings;

class FormBindings final : public BindingFamily {
public:
    explicit FormBindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;

    // The methods and accessors script calls.
    duk_ret_t value(duk_context* c);
    duk_ret_t setValue(duk_context* c);
    duk_ret_t options(duk_context* c);
    duk_ret_t selectedIndex(duk_context* c);
    duk_ret_t setSelectedIndex(duk_context* c);
};

} // namespace WebKit
