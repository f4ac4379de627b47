#include "platform/webkit/detail/PageMarkup.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/HtmlSerializer.h"

namespace WebKit {

void parseDocument(Document& document, std::string_view html)
{
    HtmlParser::parseDocument(html, document);
}

std::shared_ptr<DocumentFragment> parseFragmentMarkup(Document& document, Element* context,
                                                      std::string_view markup)
{
    if (context)
        return HtmlParser::parseFragment(markup, *context);
    auto body = document.createElement("body");
    return HtmlParser::parseFragment(markup, *body);
}

std::string serializeMarkup(const Node& node, bool outer)
{
    return outer ? HtmlSerializer::outerHTML(node) : HtmlSerializer::innerHTML(node);
}

std::vector<Element*> selectElements(const Node&, std::string_view, bool)
{
    return {};
}

} // namespace WebKit
