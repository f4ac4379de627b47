#include "platform/webkit/detail/FocusBindings.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

namespace WebKit {

namespace {

// What focus() gives the focus to: form controls that are not disabled (a hidden input is
// none), frames, links with an address, and any element with a tabindex or made editable.
bool isFocusable(const Element& element)
{
    std::string_view tag = element.tagName();
    if (tag == "input" || tag == "select" || tag == "textarea" || tag == "button")
        return !element.hasAttribute("disabled") &&
               Foundation::asciiLowercase(element.attribute("type").value_or("")) != "hidden";
    if (tag == "iframe")
        return true;
    if ((tag == "a" || tag == "area") && element.hasAttribute("href"))
        return true;
    if (element.hasAttribute("tabindex"))
        return true;
    auto editable = element.attribute("contenteditable");
    return editable && Foundation::asciiLowercase(*editable) != "false";
}

} // namespace

Element* ScriptBindings::focusedElement() const
{
    auto node = m_focused.lock();
    if (!node || !node->isElement() || !m_host.document().isConnected(*node))
        return nullptr;
    return static_cast<Element*>(node.get());
}

void ScriptBindings::focus(Element* element)
{
    if (element && !m_host.document().isConnected(*element))
        return;
    Element* old = focusedElement();
    if (old == element)
        return;
    std::shared_ptr<Node> keepOld = old ? old->shared_from_this() : nullptr;
    std::shared_ptr<Node> keepNew = element ? element->shared_from_this() : nullptr;
    m_focused.reset();
    if (old) {
        fire(old, "blur", false, false);
        fire(old, "focusout", true, false);
    }
    // A listener of the old element's may have moved the focus elsewhere, or taken the new one
    // out of the document: that stands.
    if (!element || focusedElement() || !m_host.document().isConnected(*element))
        return;
    m_focused = keepNew;
    fire(element, "focus", false, false);
    fire(element, "focusin", true, false);
}

void FocusBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_heapptr(c, m_bindings.elementPrototype());
    m_bindings.methods({
        {"focus", 0,
         [this](duk_context* c) {
             Element& element = m_bindings.thisElement(c);
             if (isFocusable(element))
                 m_bindings.focus(&element);
             return duk_ret_t(0);
         }},
        {"blur", 0,
         [this](duk_context* c) {
             if (m_bindings.focusedElement() == &m_bindings.thisElement(c))
                 m_bindings.focus(nullptr);
             return duk_ret_t(0);
         }},
    });
    duk_pop(c);

    duk_push_heapptr(c, m_bindings.documentPrototype());
    // The focused element, else the body (null for a document without one).
    m_bindings.accessor(-1, "activeElement", [this](duk_context* c) {
        Document& document = m_bindings.thisDocument(c);
        Element* focused = m_bindings.isPageDocument(c) ? m_bindings.focusedElement() : nullptr;
        m_bindings.pushNode(focused ? focused : document.body());
        return duk_ret_t(1);
    });
    m_bindings.method(
        -1, "hasFocus",
        [this](duk_context* c) {
            duk_push_boolean(c, m_bindings.isPageDocument(c));
            return duk_ret_t(1);
        },
        0);
    duk_pop(c);

    // The window's own m_bindings.focus() and blur() have nothing to move in a web view.
    duk_push_global_object(c);
    for (const char* name : {"focus", "blur"})
        m_bindings.method(
            -1, name, [](duk_context*) { return duk_ret_t(0); }, 0);
    duk_pop(c);
}

} // namespace WebKit
