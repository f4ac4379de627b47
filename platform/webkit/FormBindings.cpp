#include "platform/webkit/detail/FormBindings.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/detail/FormControls.h"
#include "platform/webkit/detail/ScriptBindings.h"

namespace WebKit {

namespace {

using detail::optionsOf;
using detail::optionValue;
using detail::selectedIndexOf;

std::string typeOf(const Element& element)
{
    std::string type = Foundation::asciiLowercase(Foundation::trim(element.attribute("type").value_or("")));
    if (element.hasTag("select"))
        return element.hasAttribute("multiple") ? "select-multiple" : "select-one";
    if (element.hasTag("textarea"))
        return "textarea";
    if (element.hasTag("button"))
        return type == "button" || type == "reset" ? type : "submit";
    if (element.hasTag("input")) {
        for (std::string_view known :
             {"hidden", "text",  "search",         "tel",    "url",   "email", "password", "date",  "month",
              "week",   "time",  "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
              "submit", "image", "reset",          "button"})
            if (type == known)
                return type;
        return "text";
    }
    return element.attribute("type").value_or("");
}

} // namespace

duk_ret_t FormBindings::value(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    std::string value;
    if (element.hasTag("select")) {
        int index = selectedIndexOf(element);
        if (index >= 0)
            value = optionValue(static_cast<Element&>(*optionsOf(element)[size_t(index)]));
    } else if (element.hasTag("option")) {
        value = optionValue(element);
    } else {
        value = detail::controlValue(element);
    }
    ScriptBindings::pushString(c, value);
    return 1;
}

duk_ret_t FormBindings::setValue(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    std::string value = duk_is_null_or_undefined(c, 0) ? std::string() : ScriptBindings::stringArgument(c, 0);
    if (!element.hasTag("select")) {
        detail::setControlValue(element, std::move(value));
        return 0;
    }
    // The first option of that value is selected, the others not.
    bool found = false;
    for (Node* node : optionsOf(element)) {
        auto& option = static_cast<Element&>(*node);
        bool chosen = !found && optionValue(option) == value;
        found = found || chosen;
        if (chosen && !option.hasAttribute("selected"))
            option.setAttribute("selected", "");
        else if (!chosen && option.hasAttribute("selected"))
            option.removeAttribute("selected");
    }
    return 0;
}

duk_ret_t FormBindings::options(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    if (!element.hasTag("select"))
        duk_push_undefined(c);
    else
        m_bindings.pushNodeList(optionsOf(element));
    return 1;
}

duk_ret_t FormBindings::selectedIndex(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    if (element.hasTag("select"))
        duk_push_int(c, selectedIndexOf(element));
    else
        duk_push_undefined(c);
    return 1;
}

duk_ret_t FormBindings::setSelectedIndex(duk_context* c)
{
    Element& element = m_bindings.thisElement(c);
    if (!element.hasTag("select"))
        return 0;
    int index = duk_to_int(c, 0);
    auto options = optionsOf(element);
    for (size_t i = 0; i < options.size(); ++i) {
        auto& option = static_cast<Element&>(*options[i]);
        if (int(i) == index)
            option.setAttribute("selected", "");
        else if (option.hasAttribute("selected"))
            option.removeAttribute("selected");
    }
    return 0;
}

void FormBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.elementPrototype());
    struct Flag {
        const char* property;
        const char* attribute;
    };
    for (Flag flag :
         {Flag{"checked", "checked"}, Flag{"selected", "selected"}, Flag{"disabled", "disabled"},
          Flag{"readOnly", "readonly"}, Flag{"required", "required"}, Flag{"multiple", "multiple"}}) {
        m_bindings.accessor(
            -1, flag.property,
            [this, flag](duk_context* c) {
                duk_push_boolean(c, m_bindings.thisElement(c).hasAttribute(flag.attribute));
                return duk_ret_t(1);
            },
            [this, flag](duk_context* c) {
                Element& element = m_bindings.thisElement(c);
                bool on = duk_to_boolean(c, 0);
                if (on && std::string_view(flag.attribute) == "checked" &&
                    detail::formControlOf(element) == detail::FormControl::Radio)
                    detail::checkRadio(element);
                else if (on && !element.hasAttribute(flag.attribute))
                    element.setAttribute(flag.attribute, "");
                else if (!on)
                    element.removeAttribute(flag.attribute);
                return duk_ret_t(0);
            });
    }
    m_bindings.accessor(
        -1, "type",
        [this](duk_context* c) {
            ScriptBindings::pushString(c, typeOf(m_bindings.thisElement(c)));
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            m_bindings.thisElement(c).setAttribute("type", ScriptBindings::stringArgument(c, 0));
            return duk_ret_t(0);
        });
    m_bindings.accessor(
        -1, "value", [this](duk_context* c) { return value(c); },
        [this](duk_context* c) { return setValue(c); });
    // A select's options and the place of the selected one (-1: none; setting it selects that
    // option alone).
    m_bindings.accessor(-1, "options", [this](duk_context* c) { return options(c); });
    m_bindings.accessor(
        -1, "selectedIndex", [this](duk_context* c) { return selectedIndex(c); },
        [this](duk_context* c) { return setSelectedIndex(c); });
    duk_pop(c);
}

} // namespace WebKit
