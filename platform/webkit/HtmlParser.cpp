#include "platform/webkit/HtmlParser.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/detail/HtmlNesting.h"

#include <gumbo.h>

#include <vector>

namespace WebKit {

namespace {

// A gumbo parse of `html` (after the nesting bound), freed with the object.
class GumboParse {
public:
    GumboParse(std::string_view html, GumboTag fragmentContext)
    {
        if (auto limited = detail::limitHtmlNesting(html)) {
            m_limited = std::move(*limited);
            html = m_limited;
        }
        m_options = kGumboDefaultOptions;
        // Every recorded error copies the stack of open elements: a deep hostile page would
        // cost time and memory with the square of its depth for errors nobody reads.
        m_options.max_errors = 0;
        m_options.fragment_context = fragmentContext;
        m_output = gumbo_parse_with_options(&m_options, html.data(), html.size());
    }
    ~GumboParse() { gumbo_destroy_output(&m_options, m_output); }
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;

    const GumboOutput& output() const { return *m_output; }

private:
    std::string m_limited; // the text gumbo's nodes point into, when it is not the caller's
    GumboOptions m_options;
    GumboOutput* m_output;
};

// Lower case, as the document keeps tags; unknown tags (custom and foreign elements) by the
// name written in the markup. Empty when there is none (an element the parser made up).
std::string tagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece name = element.original_tag;
    if (name.length == 0)
        return {};
    gumbo_tag_from_original_text(&name);
    // The name as written is raw input: cleaned as the tokenizer cleans what it reads (NUL
    // and broken UTF-8 become replacement characters).
    std::string tag = Foundation::asciiLowercase(std::string_view(name.data, name.length));
    tag = Foundation::replaceOccurrences(tag, std::string_view("\0", 1), "\uFFFD");
    return Foundation::isValidUTF8(tag) ? tag : Foundation::fromUTF16(Foundation::toUTF16(tag));
}

// Builds our nodes for gumbo's `children` under `parent`, with a stack of its own: the tree
// may be as deep as the nesting bound allows and more (the tree builder adds levels of its
// own, such as a table's body and rows).
void appendConverted(const GumboVector& children, Node& parent, Document& document)
{
    struct Level {
        const GumboVector* children;
        unsigned index;
        Node* parent;
    };
    std::vector<Level> stack{{&children, 0, &parent}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.index == level.children->length) {
            stack.pop_back();
            continue;
        }
        const auto& node = *static_cast<const GumboNode*>(level.children->data[level.index++]);
        Node* into = level.parent;
        switch (node.type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& source = node.v.element;
            std::string name = tagName(source);
            if (name.empty()) {
                stack.push_back({&source.children, 0, into});
                break;
            }
            auto element = document.createElement(name);
            for (unsigned i = 0; i < source.attributes.length; ++i) {
                const auto& attribute = *static_cast<const GumboAttribute*>(source.attributes.data[i]);
                element->setAttribute(attribute.name, attribute.value);
            }
            into->appendChild(element);
            if (source.children.length > 0)
                stack.push_back({&source.children, 0, element.get()});
            break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            into->appendChild(document.createTextNode(node.v.text.text));
            break;
        case GUMBO_NODE_COMMENT:
            into->appendChild(document.createComment(node.v.text.text));
            break;
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
}

} // namespace

void HtmlParser::parseDocument(std::string_view html, Document& document)
{
    GumboParse parse(html, GUMBO_TAG_LAST);
    document.removeAllChildren();
    // The nodes are built apart and then inserted whole, so the document's observer hears of
    // each top-level node (comments, the html element) once.
    auto built = std::make_shared<DocumentFragment>(&document);
    appendConverted(parse.output().document->v.document.children, *built, document);
    document.appendChild(built);
}

std::shared_ptr<DocumentFragment> HtmlParser::parseFragment(std::string_view html, const Element& context)
{
    Document& document = *context.document();
    auto fragment = std::make_shared<DocumentFragment>(&document);
    GumboTag tag = gumbo_tagn_enum(context.tagName().data(), unsigned(context.tagName().size()));
    // An element the parser has no rules for holds markup as a <div> does.
    GumboParse parse(html, tag == GUMBO_TAG_UNKNOWN ? GUMBO_TAG_DIV : tag);
    const GumboNode* root = parse.output().root;
    if (root && root->type == GUMBO_NODE_ELEMENT)
        appendConverted(root->v.element.children, *fragment, document);
    return fragment;
}

} // namespace WebKit
