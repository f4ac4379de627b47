// The markup services a page's loading and bindings use: parsing a fragment in the context of
// an element, serialising a node, and finding elements by selector.
#pragma once

#include "platform/webkit/HtmlParser.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

class Document;
class DocumentFragment;
class Element;
class Node;

// Nodes of `document` parsed as the content of `context` (null: the body); null when the parse
// was cut off.
std::shared_ptr<DocumentFragment> parseFragmentMarkup(Document& document, Element* context,
                                                      std::string_view markup,
                                                      const HtmlParser::Limits& limits);
std::string serializeMarkup(const Node& node, bool outer);
std::vector<Element*> selectElements(const Node& root, std::string_view selectors, bool all);

} // namespace WebKit
