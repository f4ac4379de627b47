#include "platform/webkit/detail/FormCollections.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/detail/DocumentCollections.h"
#include "platform/webkit/detail/FormControls.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/LiveCollections.h"
#include "platform/webkit/detail/LiveViews.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <algorithm>

namespace WebKit {

namespace {

// The elements a form lists as its controls (an image button is not one of them).
bool isListedControl(const Element& element)
{
    if (element.hasTag("input"))
        return !Foundation::asciiCaseInsensitiveEqual(element.attribute("type").value_or(""), "image");
    return element.hasTag("button") || element.hasTag("fieldset") || element.hasTag("object") ||
           element.hasTag("output") || element.hasTag("select") || element.hasTag("textarea");
}

// A form's controls: those whose nearest form it is.
constexpr LiveCollections::Kind FormElements{
    HiddenKeys::Elements, [](const Node& form, const Element& element) {
        return isListedControl(element) && detail::formOf(element) == &form;
    }};
constexpr LiveCollections::Kind FieldSetElements{
    HiddenKeys::Elements, [](const Node&, const Element& element) { return isListedControl(element); }};

void pushNamedOf(ScriptBindings& bindings, duk_context* c, const std::vector<Element*>& named)
{
    bindings.family<FormCollections>().pushNamed(c, named);
}

duk_ret_t namedItem(FormCollections& family, duk_context* c)
{
    return LiveCollections::namedItem(family.bindings(), c, pushNamedOf);
}

duk_ret_t get(FormCollections& family, duk_context* c)
{
    return LiveCollections::get(family.bindings(), c, pushNamedOf);
}

duk_ret_t has(FormCollections& family, duk_context* c)
{
    return LiveCollections::has(family.bindings(), c);
}

duk_ret_t ownKeys(FormCollections& family, duk_context* c)
{
    return LiveCollections::ownKeys(family.bindings(), c);
}

constexpr ScriptBindings::MethodOf<FormCollections> ControlsTraps[] = {
    {"get", 3, get},
    {"has", 2, has},
    {"ownKeys", 1, ownKeys},
};

duk_ret_t formLength(FormCollections& family, duk_context* c)
{
    duk_push_number(c,
                    double(LiveCollections::members(family.bindings().thisElement(c), FormElements).size()));
    return 1;
}

// The form's wrapper's traps: its controls by index, and by name before its own properties.
duk_ret_t formGet(FormCollections& family, duk_context* c)
{
    Node* form = family.bindings().nodeAt(0);
    if (auto index = LiveViews::indexKey(c, 1); index && form) {
        auto controls = LiveCollections::members(*form, FormElements);
        if (*index < controls.size())
            family.bindings().pushNode(controls[*index]);
        else
            duk_push_undefined(c);
        return 1;
    }
    if (auto key = LiveViews::nameKey(c, 1); key && form) {
        auto named = LiveCollections::named(LiveCollections::members(*form, FormElements), *key);
        if (!named.empty()) {
            family.pushNamed(c, named);
            return 1;
        }
    }
    duk_dup(c, 1);
    duk_get_prop(c, 0);
    return 1;
}

duk_ret_t formHas(FormCollections& family, duk_context* c)
{
    Node* form = family.bindings().nodeAt(0);
    bool found = false;
    if (auto index = LiveViews::indexKey(c, 1); index && form)
        found = *index < LiveCollections::members(*form, FormElements).size();
    else if (auto key = LiveViews::nameKey(c, 1); key && form)
        found = !LiveCollections::named(LiveCollections::members(*form, FormElements), *key).empty();
    if (!found) {
        duk_dup(c, 1);
        found = duk_has_prop(c, 0);
    }
    duk_push_boolean(c, found);
    return 1;
}

constexpr ScriptBindings::MethodOf<FormCollections> WrapperTraps[] = {
    {"get", 3, formGet},
    {"has", 2, formHas},
};

// The radios of the RadioNodeList `this` (what else it holds is not read).
std::vector<Element*> radiosOfThis(FormCollections& family, duk_context* c)
{
    std::vector<Element*> radios;
    duk_push_this(c);
    for (duk_uarridx_t i = 0, count = duk_get_length(c, -1); i < count; ++i) {
        duk_get_prop_index(c, -1, i);
        Node* node = family.bindings().nodeAt(-1);
        duk_pop(c);
        auto* radio = node && node->isElement() ? static_cast<Element*>(node) : nullptr;
        if (radio && detail::formControlOf(*radio) == detail::FormControl::Radio)
            radios.push_back(radio);
    }
    duk_pop(c);
    return radios;
}

// A RadioNodeList's value: the value of its checked radio ("on" without a value attribute), ""
// when none is checked; setting it checks the radio of that value.
duk_ret_t radioValue(FormCollections& family, duk_context* c)
{
    for (Element* radio : radiosOfThis(family, c))
        if (detail::isChecked(*radio)) {
            ScriptBindings::pushString(c, radio->attribute("value").value_or("on"));
            return 1;
        }
    duk_push_string(c, "");
    return 1;
}

duk_ret_t setRadioValue(FormCollections& family, duk_context* c)
{
    const std::string value = ScriptBindings::stringArgument(c, 0);
    for (Element* radio : radiosOfThis(family, c))
        if (radio->attribute("value").value_or("on") == value) {
            detail::checkRadio(*radio);
            break;
        }
    return 0;
}

constexpr ScriptBindings::AccessorOf<FormCollections> RadioListAccessors[] = {
    {"value", radioValue, setRadioValue},
};

duk_ret_t radioItem(FormCollections&, duk_context* c)
{
    duk_push_this(c);
    double index = duk_to_number(c, 0);
    if (index >= 0 && index < double(duk_get_length(c, -1)))
        duk_get_prop_index(c, -1, duk_uarridx_t(index));
    else
        duk_push_null(c);
    return 1;
}

constexpr ScriptBindings::MethodOf<FormCollections> RadioListMethods[] = {
    {"item", 1, radioItem},
};

} // namespace

void FormCollections::pushNamed(duk_context* c, const std::vector<Element*>& named)
{
    if (named.size() == 1) {
        m_bindings.pushNode(named.front());
        return;
    }
    duk_push_object(c);
    duk_push_heapptr(c, m_radioListPrototype);
    duk_set_prototype(c, -2);
    for (size_t i = 0; i < named.size(); ++i) {
        m_bindings.pushNode(named[i]);
        duk_put_prop_index(c, -2, duk_uarridx_t(i));
    }
    duk_push_number(c, double(named.size()));
    duk_put_prop_string(c, -2, "length");
}

void FormCollections::defineRadioNodeList()
{
    duk_context* c = m_bindings.heap().context();
    m_radioListPrototype = m_bindings.stashObject("radioListProto");
    m_bindings.methods(*this, RadioListMethods);
    m_bindings.accessors(*this, RadioListAccessors);
    ScriptBindings::putToStringTag(c, "RadioNodeList");
    duk_pop(c);
}

void FormCollections::install()
{
    duk_context* c = m_bindings.heap().context();
    auto& collections = m_bindings.family<DocumentCollections>();
    defineRadioNodeList();
    // HTMLFormControlsCollection: an HTMLCollection whose name may give a RadioNodeList.
    void* controls = m_bindings.stashObject("controlsProto");
    duk_push_heapptr(c, collections.collectionPrototype());
    duk_set_prototype(c, -2);
    m_bindings.method(
        -1, "namedItem", [this](duk_context* c) { return namedItem(*this, c); }, 1);
    ScriptBindings::putToStringTag(c, "HTMLFormControlsCollection");
    duk_pop(c);
    void* handler = m_bindings.stashObject("controlsHandler");
    m_bindings.methods(*this, ControlsTraps);
    duk_pop(c);
    m_wrapperHandler = m_bindings.stashObject("formWrapperHandler");
    m_bindings.methods(*this, WrapperTraps);
    duk_pop(c);

    duk_push_heapptr(c, m_bindings.prototype(ScriptBindings::Prototype::Form));
    LiveCollections::define(m_bindings, "elements", FormElements, controls, handler);
    m_bindings.accessor(-1, "length", [this](duk_context* c) { return formLength(*this, c); });
    duk_pop(c);
    duk_push_heapptr(c, m_bindings.prototype(ScriptBindings::Prototype::FieldSet));
    LiveCollections::define(m_bindings, "elements", FieldSetElements, collections.collectionPrototype(),
                            collections.handler());
    duk_pop(c);
    duk_push_global_object(c);
    m_bindings.defineInterface("HTMLFormControlsCollection", controls);
    m_bindings.defineInterface("RadioNodeList", m_radioListPrototype);
    duk_pop(c);
}

} // namespace WebKit
