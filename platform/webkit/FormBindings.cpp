// Form controls' properties in the page's script bindings, as libraries read and set them
// (jQuery's :checked, prop('checked'), val() of a select, Zepto's val()): the boolean attributes
// as booleans (checked, selected, disabled, readOnly, required, multiple), a control's type as
// browsers name it ("text" for an input without one, "select-one" for a select), its value (a
// textarea's text, a select's selected option's, an option's text when it has no value
// attribute; the value attribute of any other element) and a select's options and selected
// index. A control keeps its state in its attributes (FormControls), so these read and
// write the attributes; checking a radio unchecks the others of its group, as a tap does.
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

void ScriptBindings::installForms()
{
    duk_context* c = m_context;
    duk_push_heapptr(c, m_elementProto);
    struct Flag {
        const char* property;
        const char* attribute;
    };
    for (Flag flag :
         {Flag{"checked", "checked"}, Flag{"selected", "selected"}, Flag{"disabled", "disabled"},
          Flag{"readOnly", "readonly"}, Flag{"required", "required"}, Flag{"multiple", "multiple"}}) {
        accessor(
            -1, flag.property,
            [this, flag](duk_context* c) {
                duk_push_boolean(c, thisElement(c).hasAttribute(flag.attribute));
                return duk_ret_t(1);
            },
            [this, flag](duk_context* c) {
                Element& element = thisElement(c);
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
    accessor(
        -1, "type",
        [this](duk_context* c) {
            pushString(c, typeOf(thisElement(c)));
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            thisElement(c).setAttribute("type", stringArgument(c, 0));
            return duk_ret_t(0);
        });
    accessor(
        -1, "value",
        [this](duk_context* c) {
            Element& element = thisElement(c);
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
            pushString(c, value);
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            Element& element = thisElement(c);
            std::string value = duk_is_null_or_undefined(c, 0) ? std::string() : stringArgument(c, 0);
            if (!element.hasTag("select")) {
                detail::setControlValue(element, std::move(value));
                return duk_ret_t(0);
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
            return duk_ret_t(0);
        });
    // A select's options and the place of the selected one (-1: none; setting it selects that
    // option alone).
    accessor(-1, "options", [this](duk_context* c) {
        Element& element = thisElement(c);
        if (!element.hasTag("select"))
            duk_push_undefined(c);
        else
            pushNodeList(optionsOf(element));
        return duk_ret_t(1);
    });
    accessor(
        -1, "selectedIndex",
        [this](duk_context* c) {
            Element& element = thisElement(c);
            if (element.hasTag("select"))
                duk_push_int(c, selectedIndexOf(element));
            else
                duk_push_undefined(c);
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            Element& element = thisElement(c);
            if (!element.hasTag("select"))
                return duk_ret_t(0);
            int index = duk_to_int(c, 0);
            auto options = optionsOf(element);
            for (size_t i = 0; i < options.size(); ++i) {
                auto& option = static_cast<Element&>(*options[i]);
                if (int(i) == index)
                    option.setAttribute("selected", "");
                else if (option.hasAttribute("selected"))
                    option.removeAttribute("selected");
            }
            return duk_ret_t(0);
        });
    duk_pop(c);
}

} // namespace WebKit
