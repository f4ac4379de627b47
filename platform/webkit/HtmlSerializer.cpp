#include "platform/webkit/HtmlSerializer.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/Text.h"
#include "platform/webkit/detail/HtmlElements.h"

#include <vector>

namespace WebKit {

namespace {

constexpr std::string_view kNoBreakSpace = "\xc2\xa0";

void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    size_t plain = 0;
    auto flush = [&](size_t at, std::string_view entity, size_t length) {
        out.append(text.substr(plain, at - plain));
        out.append(entity);
        plain = at + length;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&')
            flush(i, "&amp;", 1);
        else if (c == '"' && attribute)
            flush(i, "&quot;", 1);
        else if (c == '<' && !attribute)
            flush(i, "&lt;", 1);
        else if (c == '>' && !attribute)
            flush(i, "&gt;", 1);
        else if (c == kNoBreakSpace[0] && text.substr(i, 2) == kNoBreakSpace) {
            flush(i, "&nbsp;", 2);
            ++i;
        }
    }
    out.append(text.substr(plain));
}

void appendStartTag(std::string& out, const Element& element)
{
    out += '<';
    out += element.tagName();
    for (const auto& [name, value] : element.attributes()) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }
    out += '>';
}

void appendLeaf(std::string& out, const Node& node)
{
    const auto& text = static_cast<const Text&>(node);
    if (node.type() == Node::Type::Comment) {
        out += "<!--";
        out += text.data();
        out += "-->";
        return;
    }
    const Element* parent = node.parentElement();
    if (parent && detail::holdsUnescapedText(parent->tagName()))
        out += text.data();
    else
        appendEscaped(out, text.data(), false);
}

// Writes `root` (or only its children) with a stack of its own: script can build trees
// deeper than recursion could follow.
std::string serialize(const Node& root, bool includeRoot)
{
    std::string out;
    // Each entry is a node whose start has been written, and the next child to write.
    std::vector<std::pair<const Node*, size_t>> open;
    auto enter = [&](const Node& node) {
        if (node.type() == Node::Type::Text || node.type() == Node::Type::Comment) {
            appendLeaf(out, node);
            return;
        }
        if (node.isElement()) {
            const auto& element = static_cast<const Element&>(node);
            appendStartTag(out, element);
            if (detail::isVoidElement(element.tagName()))
                return;
        }
        open.emplace_back(&node, 0);
    };
    if (includeRoot)
        enter(root);
    else
        open.emplace_back(&root, 0);
    while (!open.empty()) {
        auto& [node, next] = open.back();
        if (next < node->children().size()) {
            enter(*node->children()[next++]);
            continue;
        }
        if (node->isElement() && (node != &root || includeRoot)) {
            out += "</";
            out += static_cast<const Element*>(node)->tagName();
            out += '>';
        }
        open.pop_back();
    }
    return out;
}

} // namespace

std::string HtmlSerializer::innerHTML(const Node& node)
{
    return serialize(node, false);
}

std::string HtmlSerializer::outerHTML(const Node& node)
{
    return serialize(node, true);
}

} // namespace WebKit
