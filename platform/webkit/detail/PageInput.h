// A person's hand on a page: a tap (its touch events, then a click whose default action
// follows a link, checks a radio, toggles a checkbox, focuses a text field, submits a form or
// acts for a label's control), a finger that lands, moves and lifts (its touch events where it
// is, and the click of a tap when it lifted where it landed), the field that has the focus (which
// the bindings keep, as script moves it too) and the keys typed into it, and the submission of
// forms, by a button or by script. A page holds one and hands it these calls; it reaches the page
// only through the page's script host, its bindings (which fire the events) and `submits`, which
// hands the page's client what a form sends.
#pragma once

#include "platform/webkit/Page.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace WebKit {
class Element;
class Node;
class ScriptBindings;
class ScriptHost;
} // namespace WebKit

namespace WebKit::detail {

class PageInput {
public:
    PageInput(ScriptHost& host, ScriptBindings& bindings, std::function<void(const FormSubmission&)> submits)
        : m_host(host), m_bindings(bindings), m_submits(std::move(submits))
    {
    }

    // See Page::tap.
    void tap(Element& target);
    // See Page::touch.
    void touch(Page::TouchPhase phase, CoreGraphics::Point at, Element* target);
    // The default action of a click on `target` that no listener prevented.
    void activate(Element& target, NavigationType type);
    // Sends the form to its action (the document's own address without one), its fields as
    // the query of a GET or the body of a POST; `submitter` is the button that sent it, if any.
    void submit(Element& form, Element* submitter);
    // The focused element when it takes typed text (a text input or textarea not disabled).
    Element* focusedElement() const;
    void blur();
    void insertText(std::string_view text);
    void deleteBackward();

private:
    ScriptHost& m_host;
    ScriptBindings& m_bindings;
    std::function<void(const FormSubmission&)> m_submits;
    // The finger down now: the element it landed on, where, and whether it went further than a
    // tap may or a listener prevented its start.
    struct Finger {
        std::weak_ptr<Node> target;
        CoreGraphics::Point landed;
        bool moved = false;
        bool prevented = false;
    };
    std::optional<Finger> m_finger;
};

} // namespace WebKit::detail
