// Writes document nodes back as markup, as browsers serialise them for innerHTML and
// outerHTML: tags in lower case, attribute values in double quotes with & " and no-break
// spaces as entities, text with & < > and no-break spaces as entities (except the text of
// script, style and the other raw-text elements, written as it is), comments as <!--…-->,
// and void elements (img, br, input, ...) without an end tag. Parsing the result gives the
// same tree back for anything the parser made.
#pragma once

#include <string>

namespace WebKit {

class Node;

class HtmlSerializer {
public:
    // The markup of the node's children.
    static std::string innerHTML(const Node& node);
    // The markup of the node itself and its children.
    static std::string outerHTML(const Node& node);
};

} // namespace WebKit
