// Turns HTML text into document nodes, as a browser's parser does (gumbo underneath): a
// whole page into a document, which always gets its html, head and body, or a piece of
// markup into a fragment as if it were the content of an element (innerHTML, and what
// document.write adds while a page loads). Entities are decoded, broken UTF-8 and NUL
// bytes become replacement characters or go as the HTML rules say, comments are kept,
// <template> content becomes the template's children and svg/math elements are plain
// elements. Any input parses: markup nesting deeper than 256 levels is flattened (its
// deeper start tags are dropped, their content kept), which keeps hostile pages from
// taking unbounded time or stack.
#pragma once

#include <memory>
#include <string_view>

namespace WebKit {

class Document;
class DocumentFragment;
class Element;

class HtmlParser {
public:
    // Replaces the document's children with the parsed page. The observer hears of each
    // top-level node once, when its whole subtree is built.
    static void parseDocument(std::string_view html, Document& document);
    // `html` parsed in the context of `context` (its tag decides how: a <tr> context takes
    // cells, a <script> or <textarea> context takes text), as nodes of its document.
    static std::shared_ptr<DocumentFragment> parseFragment(std::string_view html, const Element& context);
};

} // namespace WebKit
