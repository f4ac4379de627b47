// A form's controls in the page's script bindings, as browsers list them (jQuery's serialize()
// reads them): form.elements, a live HTMLFormControlsCollection (LiveCollections) of the form's
// buttons, fieldsets, inputs (not image buttons), objects, outputs, selects and textareas, by
// index and by name, where a name several controls share (a group of radios) gives a
// RadioNodeList of them whose value is the checked one's; form.length; the form itself answering
// its controls by index and by name (form[0], form.nick: its wrapper is a proxy whose handler this
// family gives, and a control's name stands before the form's own properties, as in browsers);
// and fieldset.elements, an HTMLCollection of the controls inside it.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "duktape.h"

#include <vector>

namespace WebKit {

class Element;
class ScriptBindings;

class FormCollections final : public BindingFamily {
public:
    explicit FormCollections(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

    ScriptBindings& bindings() { return m_bindings; }
    // The handler of a form's wrapper, which is a proxy (ScriptBindings::pushNode).
    void* wrapperHandler() const { return m_wrapperHandler; }
    // Pushes what a name of controls gives: the control, or a RadioNodeList of them all.
    void pushNamed(duk_context* c, const std::vector<Element*>& named);

private:
    void defineRadioNodeList();

    ScriptBindings& m_bindings;
    void* m_wrapperHandler = nullptr;
    void* m_radioListPrototype = nullptr;
};

} // namespace WebKit
