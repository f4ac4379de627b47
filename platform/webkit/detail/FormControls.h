// The form controls a page shows and the user works: which elements are controls, the state
// they keep, and what a form sends. A control keeps its state in the document itself — a
// checked radio or checkbox carries the `checked` attribute, a text input its `value`
// attribute, a textarea its text — so scripts read it through the properties that reflect
// those attributes, and a change lays the page out and draws it again as any change of the
// document does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace WebKit {
class Element;
class Node;
} // namespace WebKit

namespace WebKit::detail {

enum class FormControl { None, Radio, Checkbox, TextField, TextArea, Button, Select };

FormControl formControlOf(const Element& element);
// Text inputs and textareas: what takes typed text.
inline bool takesText(FormControl control)
{
    return control == FormControl::TextField || control == FormControl::TextArea;
}
// A button (input or button element) that submits its form.
bool submitsForm(const Element& element);
// The form a control belongs to: its nearest form ancestor, or null.
Element* formOf(const Element& control);
// The control a label acts for: the element its `for` attribute names, else the first
// control inside it; null when there is none.
Element* labeledControl(const Element& label);

bool isChecked(const Element& control);
// A tap on a radio: checks it and unchecks the others of its group (the same name in the
// same form, or outside any form).
void checkRadio(Element& radio);
void toggleCheckbox(Element& checkbox);

// A select's option elements in order, and the place of the selected one: the first with the
// selected attribute, else the first of a select that shows one, else none (-1).
std::vector<Node*> optionsOf(const Element& select);
int selectedIndexOf(const Element& select);
// An option's text with white space collapsed, and its value: its value attribute, else that text.
std::string optionText(const Element& option);
std::string optionValue(const Element& option);

// A text input's or textarea's value; the text a button shows.
std::string controlValue(const Element& control);
void setControlValue(Element& control, std::string value);
std::string buttonLabel(const Element& control);

// The form's successful controls (checked radios and checkboxes, text inputs, textareas and
// the submitting button when they have a name) in document order, as
// application/x-www-form-urlencoded UTF-8.
std::string encodeFormData(const Element& form, const Element* submitter);

} // namespace WebKit::detail
