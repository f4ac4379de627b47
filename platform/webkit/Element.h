// An element: its tag, its attributes in document order (names in lower case, as HTML
// documents keep them) and its inline style (the declarations of its style attribute, then
// whatever script sets on `style`), which the cascade takes after the page's style sheets.
// An element of another namespace than HTML's (SVG's made by createElementNS, those of an XML
// document) keeps its namespace, and its name and its attributes' names as written.
#pragma once

#include "platform/webkit/Node.h"

#include <optional>
#include <utility>

namespace WebKit {

namespace detail {
struct CssLonghand;
}

inline constexpr std::string_view HtmlNamespace = "http://www.w3.org/1999/xhtml";
inline constexpr std::string_view SvgNamespace = "http://www.w3.org/2000/svg";

class Element : public Node {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // An HTML element.
    Element(Document* document, std::string tagName);
    // An element of `namespaceURI` (empty: of none; HTML's makes an HTML element), its name kept
    // as written.
    Element(Document* document, std::string qualifiedName, std::string_view namespaceURI);

    // An HTML element's tag in lower case ("div"), nodeName() answering it in upper case
    // ("DIV"); another element's name as written, for both.
    const std::string& tagName() const { return m_tagName; }
    bool hasTag(std::string_view tag) const { return m_tagName == tag; }
    std::string nodeName() const override;
    bool isHtml() const { return !m_namespace; }
    // HtmlNamespace for an HTML element; empty for an element of no namespace.
    std::string_view namespaceURI() const
    {
        return m_namespace ? std::string_view(*m_namespace) : HtmlNamespace;
    }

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
    // Adds the inline style as the cascade takes it, longhands in order, to `longhands`: each
    // declaration's text is read once on the thread, as a page's every layout asks for it.
    void appendStyleLonghands(std::vector<detail::CssLonghand>& longhands) const;

protected:
    std::shared_ptr<Node> cloneSelf() const override;

private:
    void parseStyleAttribute(std::string_view text);
    // The element's bytes after a change of its attributes or style.
    void recount();

    std::string m_tagName;
    std::unique_ptr<std::string> m_namespace; // none for HTML's
    Attributes m_attributes;
    Attributes m_style;
};

} // namespace WebKit
