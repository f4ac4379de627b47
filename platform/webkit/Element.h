// An element: its tag, its attributes in document order (names in lower case, as HTML
// documents keep them) and its inline style (the declarations of its style attribute, then
// whatever script sets on `style`), which the cascade takes after the page's style sheets.
#pragma once

#include "platform/webkit/Node.h"

#include <optional>
#include <utility>

namespace WebKit {

class Element : public Node {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    Element(Document* document, std::string tagName);

    // The tag in lower case ("div"); nodeName() answers it in upper case ("DIV").
    const std::string& tagName() const { return m_tagName; }
    bool hasTag(std::string_view tag) const { return m_tagName == tag; }
    std::string nodeName() const override;

    const Attributes& attributes() const { return m_attributes; }
    std::optional<std::string> attribute(std::string_view name) const;
    // The attribute's value where the element keeps it (no copy), or null.
    const std::string* attributeValue(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return attributeValue(name) != nullptr; }
    void setAttribute(std::string_view name, std::string value);
    void removeAttribute(std::string_view name);
    std::string id() const { return attribute("id").value_or(std::string()); }
    // Whether the class attribute lists `name` among its space-separated names.
    bool hasClass(std::string_view name) const;

    // Inline style declarations ("display" → "none"), property names in CSS form.
    const Attributes& style() const { return m_style; }
    std::string styleValue(std::string_view property) const;
    void setStyleValue(std::string_view property, std::string value);

private:
    void parseStyleAttribute(std::string_view text);
    // The element's bytes after a change of its attributes or style.
    void recount();

    std::string m_tagName;
    Attributes m_attributes;
    Attributes m_style;
};

} // namespace WebKit
