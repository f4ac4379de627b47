#include "platform/webkit/detail/PageInput.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/detail/FormControls.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <cmath>
#include <utility>

namespace WebKit::detail {

namespace {

// How far a finger may move between landing and lifting and still tap, in CSS pixels: as far as
// the scroll view lets it before it drags.
constexpr CoreGraphics::Float TapSlop = 10;

} // namespace

void PageInput::activate(Element& target, NavigationType type)
{
    for (Node* node = &target; node; node = node->parent()) {
        if (!node->isElement())
            continue;
        auto& element = static_cast<Element&>(*node);
        if ((element.hasTag("a") || element.hasTag("area")) && element.hasAttribute("href")) {
            bool newWindow = Foundation::lowercase(element.attribute("target").value_or("")) == "_blank";
            m_host.navigate(*element.attribute("href"), type, false, newWindow);
            return;
        }
        FormControl control = formControlOf(element);
        if (element.hasAttribute("disabled") && control != FormControl::None)
            return;
        if (control == FormControl::Radio) {
            checkRadio(element);
            return;
        }
        if (control == FormControl::Checkbox) {
            toggleCheckbox(element);
            return;
        }
        if (takesText(control)) {
            m_bindings.focus(&element);
            return;
        }
        if (submitsForm(element)) {
            if (Element* form = formOf(element))
                submit(*form, &element);
            return;
        }
        if (control == FormControl::Button)
            return;
        if (element.hasTag("label")) {
            // The label's control gets a click of its own, whose default action is the control's.
            Element* labeled = labeledControl(element);
            if (labeled && !labeled->contains(&target) && m_bindings.fire(labeled, "click", true, true))
                activate(*labeled, type);
            return;
        }
    }
}

void PageInput::submit(Element& form, Element* submitter)
{
    // An empty or missing action sends the form to the document's own address.
    std::string action = Foundation::trim(form.attribute("action").value_or(""));
    auto resolved = m_host.resolve(action.empty() ? m_host.document().url() : action);
    if (!resolved) {
        m_host.logPageLine(Foundation::format("Page: no form submission to an unusable address: %s", action));
        return;
    }
    FormSubmission submission;
    std::string data = encodeFormData(form, submitter);
    if (Foundation::asciiLowercase(Foundation::trim(form.attribute("method").value_or(""))) == "post") {
        submission.url = *resolved;
        submission.method = "POST";
        submission.body = std::move(data);
        submission.contentType = "application/x-www-form-urlencoded";
    } else {
        // A GET submission carries the fields as the query, in place of the action's own.
        std::string url = resolved->substr(0, resolved->find('#'));
        submission.url = url.substr(0, url.find('?')) + "?" + data;
    }
    m_submits(submission);
}

Element* PageInput::focusedElement() const
{
    Element* element = m_bindings.focusedElement();
    if (!element)
        return nullptr;
    return takesText(formControlOf(*element)) && !element->hasAttribute("disabled") ? element : nullptr;
}

void PageInput::blur()
{
    m_bindings.focus(nullptr);
}

void PageInput::insertText(std::string_view text)
{
    Element* field = focusedElement();
    if (!field || field->hasAttribute("readonly"))
        return;
    std::string typed(text);
    if (formControlOf(*field) != FormControl::TextArea)
        std::erase_if(typed, [](char c) { return c == '\n' || c == '\r'; });
    if (!typed.empty())
        setControlValue(*field, controlValue(*field) + typed);
}

void PageInput::deleteBackward()
{
    Element* field = focusedElement();
    if (!field || field->hasAttribute("readonly"))
        return;
    std::string value = controlValue(*field);
    if (value.empty())
        return;
    size_t end = value.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
        --end;
    value.erase(end);
    setControlValue(*field, std::move(value));
}

void PageInput::tap(Element& target)
{
    Foundation::checkMainThread();
    auto keep = target.shared_from_this();
    auto frame = m_host.document().isConnected(target) ? m_host.shownBoxOf(target) : std::nullopt;
    CoreGraphics::Point at =
        frame ? CoreGraphics::Point{frame->midX(), frame->midY()} : CoreGraphics::Point{};
    // A touch whose start or end a listener prevented makes no click.
    bool touched = m_bindings.fire(&target, "touchstart", true, true, &at);
    touched = m_bindings.fire(&target, "touchend", true, true, &at) && touched;
    // The focused element loses the focus to whatever the finger touched outside it; a tap on a
    // field, or a label of one, gives a field the focus.
    if (Element* focused = m_bindings.focusedElement(); focused && !focused->contains(&target))
        m_bindings.focus(nullptr);
    if (touched && m_bindings.fire(&target, "click", true, true, &at))
        activate(target, NavigationType::LinkClicked);
}

void PageInput::touch(Page::TouchPhase phase, CoreGraphics::Point at, Element* target)
{
    Foundation::checkMainThread();
    if (phase == Page::TouchPhase::Began) {
        if (!target)
            return;
        m_finger = Finger{target->shared_from_this(), at};
        m_finger->prevented = !m_bindings.fire(target, "touchstart", true, true, &at);
        return;
    }
    if (!m_finger)
        return;
    auto node = m_finger->target.lock();
    if (!node || !node->isElement()) {
        m_finger.reset();
        return;
    }
    auto& element = static_cast<Element&>(*node);
    if (phase == Page::TouchPhase::Moved) {
        if (std::hypot(at.x - m_finger->landed.x, at.y - m_finger->landed.y) > TapSlop)
            m_finger->moved = true;
        m_bindings.fire(&element, "touchmove", true, true, &at);
        return;
    }
    Finger finger = *std::exchange(m_finger, std::nullopt);
    if (phase == Page::TouchPhase::Cancelled) {
        m_bindings.fire(&element, "touchcancel", true, false, &at);
        return;
    }
    bool ended = m_bindings.fire(&element, "touchend", true, true, &at);
    if (finger.moved)
        return;
    // As a tap: the focused element loses the focus to whatever the finger touched outside it.
    if (Element* focused = m_bindings.focusedElement(); focused && !focused->contains(&element))
        m_bindings.focus(nullptr);
    if (ended && !finger.prevented && m_bindings.fire(&element, "click", true, true, &at))
        activate(element, NavigationType::LinkClicked);
}

} // namespace WebKit::detail
