#include "platform/webkit/detail/PageMarkup.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/HtmlSerializer.h"
#include "platform/webkit/Selector.h"

namespace WebKit {

std::shared_ptr<DocumentFragment> parseFragmentMarkup(Document& document, Element* context,
                                                      std::string_view markup,
                                                      const HtmlParser::Limits& limits)
{
    if (context)
        return HtmlParser::parseFragment(markup, *context, limits);
    auto body = document.createElement("body");
    return HtmlParser::parseFragment(markup, *body, limits);
}

std::string serializeMarkup(const Node& node, bool outer)
{
    return outer ? HtmlSerializer::outerHTML(node) : HtmlSerializer::innerHTML(node);
}

std::vector<Element*> selectElements(const Node& root, std::string_view selectors, bool all)
{
    Selector selector = Selector::parse(selectors);
    if (all)
        return selector.all(root);
    Element* first = selector.first(root);
    return first ? std::vector<Element*>{first} : std::vector<Element*>{};
}

} // namespace WebKit
