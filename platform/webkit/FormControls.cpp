#include "platform/webkit/detail/FormControls.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"

namespace WebKit::detail {

namespace {

std::string inputType(const Element& element)
{
    return Foundation::asciiLowercase(Foundation::trim(element.attribute("type").value_or("")));
}

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+",
// every other byte is escaped.
std::string formEncoded(std::string_view text)
{
    return Foundation::replaceOccurrences(Foundation::percentEscape(text, "*-._"), "%20", "+");
}

// Line breaks in a submitted textarea value are sent as CR LF.
std::string withNetworkLineBreaks(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            result += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

Element* root(const Element& element)
{
    Node* top = const_cast<Element*>(&element);
    while (top->parent())
        top = top->parent();
    return top->isElement() ? static_cast<Element*>(top) : nullptr;
}

} // namespace

FormControl formControlOf(const Element& element)
{
    if (element.hasTag("textarea"))
        return FormControl::TextArea;
    if (element.hasTag("select"))
        return FormControl::Select;
    if (element.hasTag("button"))
        return FormControl::Button;
    if (!element.hasTag("input"))
        return FormControl::None;
    std::string type = inputType(element);
    if (type == "radio")
        return FormControl::Radio;
    if (type == "checkbox")
        return FormControl::Checkbox;
    if (type == "submit" || type == "reset" || type == "button")
        return FormControl::Button;
    if (type == "hidden" || type == "image" || type == "file")
        return FormControl::None;
    return FormControl::TextField;
}

bool submitsForm(const Element& element)
{
    std::string type = inputType(element);
    return (element.hasTag("input") && (type == "submit" || type == "image")) ||
           (element.hasTag("button") && (type.empty() || type == "submit"));
}

std::vector<Node*> optionsOf(const Element& select)
{
    std::vector<Node*> options;
    select.forEachInclusive([&](Node& node) {
        if (node.isElement() && static_cast<Element&>(node).hasTag("option"))
            options.push_back(&node);
        return true;
    });
    return options;
}

int selectedIndexOf(const Element& select)
{
    auto options = optionsOf(select);
    for (size_t i = 0; i < options.size(); ++i)
        if (static_cast<Element*>(options[i])->hasAttribute("selected"))
            return int(i);
    return options.empty() || select.hasAttribute("multiple") ? -1 : 0;
}

std::string optionText(const Element& option)
{
    std::string text;
    for (const std::string& word :
         Foundation::componentsSeparatedByCharacters(option.textContent(), " \t\r\n\f"))
        if (!word.empty())
            text.append(text.empty() ? "" : " ").append(word);
    return text;
}

std::string optionValue(const Element& option)
{
    if (auto value = option.attribute("value"))
        return *value;
    return optionText(option);
}

Element* formOf(const Element& control)
{
    for (Element* form = control.parentElement(); form; form = form->parentElement())
        if (form->hasTag("form"))
            return form;
    return nullptr;
}

Element* labeledControl(const Element& label)
{
    Element* found = nullptr;
    auto isControl = [](const Element& element) {
        return formControlOf(element) != FormControl::None && !element.hasTag("label");
    };
    if (auto target = label.attribute("for")) {
        const Node* top = label.document() && label.document()->isConnected(label)
                              ? static_cast<const Node*>(label.document())
                              : root(label);
        if (top)
            top->forEachInclusive([&](Node& node) {
                if (node.isElement() && static_cast<Element&>(node).id() == *target)
                    found = static_cast<Element*>(&node);
                return !found;
            });
        return found && isControl(*found) ? found : nullptr;
    }
    label.forEachInclusive([&](Node& node) {
        if (node.isElement() && isControl(static_cast<Element&>(node)))
            found = static_cast<Element*>(&node);
        return !found;
    });
    return found;
}

bool isChecked(const Element& control)
{
    return control.hasAttribute("checked");
}

void checkRadio(Element& radio)
{
    auto name = radio.attribute("name");
    Element* form = formOf(radio);
    Node* scope = form ? static_cast<Node*>(form) : radio.document();
    if (name && !name->empty() && scope) {
        std::vector<Element*> others;
        scope->forEachInclusive([&](Node& node) {
            auto* element = node.isElement() ? static_cast<Element*>(&node) : nullptr;
            if (element && element != &radio && formControlOf(*element) == FormControl::Radio &&
                element->attribute("name") == name && formOf(*element) == form && isChecked(*element))
                others.push_back(element);
            return true;
        });
        for (Element* other : others)
            other->removeAttribute("checked");
    }
    if (!isChecked(radio))
        radio.setAttribute("checked", "");
}

void toggleCheckbox(Element& checkbox)
{
    if (isChecked(checkbox))
        checkbox.removeAttribute("checked");
    else
        checkbox.setAttribute("checked", "");
}

std::string controlValue(const Element& control)
{
    if (control.hasTag("textarea"))
        return control.textContent();
    return control.attribute("value").value_or("");
}

void setControlValue(Element& control, std::string value)
{
    if (control.hasTag("textarea"))
        control.setTextContent(value);
    else
        control.setAttribute("value", std::move(value));
}

std::string buttonLabel(const Element& control)
{
    if (control.hasTag("button"))
        return Foundation::trim(control.textContent());
    if (auto value = control.attribute("value"))
        return *value;
    std::string type = inputType(control);
    return type == "reset" ? "Reset" : type == "button" ? "" : "Submit";
}

std::string encodeFormData(const Element& form, const Element* submitter)
{
    std::string body;
    auto add = [&](const std::string& name, std::string_view value) {
        body.append(body.empty() ? "" : "&").append(formEncoded(name)).append("=").append(formEncoded(value));
    };
    form.forEachInclusive([&](Node& node) {
        if (!node.isElement())
            return true;
        const auto& element = static_cast<const Element&>(node);
        auto name = element.attribute("name");
        if (!name || name->empty() || element.hasAttribute("disabled") || formOf(element) != &form)
            return true;
        switch (formControlOf(element)) {
        case FormControl::Radio:
        case FormControl::Checkbox:
            if (isChecked(element))
                add(*name, element.attribute("value").value_or("on"));
            break;
        case FormControl::TextField:
            add(*name, controlValue(element));
            break;
        case FormControl::TextArea:
            add(*name, withNetworkLineBreaks(controlValue(element)));
            break;
        case FormControl::Button:
            if (&element == submitter)
                add(*name, element.attribute("value").value_or(""));
            break;
        case FormControl::Select:
            if (int index = selectedIndexOf(element); index >= 0)
                add(*name, optionValue(static_cast<const Element&>(*optionsOf(element)[size_t(index)])));
            break;
        case FormControl::None:
            if (element.hasTag("input") && inputType(element) == "hidden")
                add(*name, controlValue(element));
            break;
        }
        return true;
    });
    return body;
}

} // namespace WebKit::detail
