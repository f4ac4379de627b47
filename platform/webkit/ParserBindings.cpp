#include "platform/webkit/detail/ParserBindings.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/XMLParser.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <map>

namespace WebKit {

namespace {

constexpr std::string_view XmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Builds an XML document's tree as the reader tells it, with the namespaces its xmlns
// attributes declare; stops the reading when `stop` says so.
class XmlTreeBuilder final : public Foundation::XMLParserDelegate {
public:
    XmlTreeBuilder(Document& document, std::function<bool()> stop)
        : m_document(document), m_stop(std::move(stop))
    {
        m_open.push_back(&document);
        m_scopes.push_back({{"xml", "http://www.w3.org/XML/1998/namespace"}});
    }

    bool stopped() const { return m_stopped; }

    void didStartElement(Foundation::XMLParser& parser, const std::string& name,
                         const Foundation::Dictionary& attributes) override
    {
        if (checkStop(parser))
            return;
        std::map<std::string, std::string> scope = m_scopes.back();
        for (const auto& [attribute, value] : attributes) {
            if (attribute == "xmlns")
                scope[""] = value.stringValue();
            else if (attribute.compare(0, 6, "xmlns:") == 0)
                scope[attribute.substr(6)] = value.stringValue();
        }
        size_t colon = name.find(':');
        auto uri = scope.find(colon == std::string::npos ? std::string() : name.substr(0, colon));
        auto element = m_document.createElementNS(
            uri == scope.end() ? std::string_view() : std::string_view(uri->second), name);
        for (const auto& [attribute, value] : attributes)
            element->setAttribute(attribute, value.stringValue());
        m_open.back()->appendChild(element);
        m_open.push_back(element.get());
        m_scopes.push_back(std::move(scope));
    }
    void didEndElement(Foundation::XMLParser& parser, const std::string&) override
    {
        if (checkStop(parser) || m_open.size() < 2)
            return;
        m_open.pop_back();
        m_scopes.pop_back();
    }
    void foundCharacters(Foundation::XMLParser& parser, const std::string& text) override
    {
        // Text outside the root element is the document's whitespace, which it does not keep.
        if (checkStop(parser) || m_open.size() < 2)
            return;
        m_open.back()->appendChild(m_document.createTextNode(text));
    }

private:
    bool checkStop(Foundation::XMLParser& parser)
    {
        if (!m_stopped && m_stop && ++m_calls % 64 == 0 && m_stop()) {
            m_stopped = true;
            parser.abortParsing();
        }
        return m_stopped;
    }

    Document& m_document;
    std::function<bool()> m_stop;
    std::vector<Node*> m_open; // the document and the elements open in it, innermost last
    std::vector<std::map<std::string, std::string>> m_scopes; // prefix → namespace, per open element
    size_t m_calls = 0;
    bool m_stopped = false;
};

// The root a malformed document gets in its tree's place: what went wrong, and where.
void putParserError(Document& document, const Foundation::Error& error)
{
    document.removeAllChildren();
    auto root = document.appendChild(document.createElementNS(HtmlNamespace, "parsererror"));
    root->appendChild(document.createElementNS(HtmlNamespace, "h3"))
        ->appendChild(document.createTextNode("This page contains the following errors:"));
    const auto& info = error.userInfo();
    std::string where = "error on line " + info.get(Foundation::XMLParserErrorLineNumberKey).stringValue() +
                        " at column " + info.get(Foundation::XMLParserErrorColumnKey).stringValue() + ": " +
                        info.get(Foundation::XMLParserErrorMessageKey).stringValue() + "\n";
    root->appendChild(document.createElementNS(HtmlNamespace, "div"))
        ->appendChild(document.createTextNode(where));
    root->appendChild(document.createElementNS(HtmlNamespace, "h3"))
        ->appendChild(document.createTextNode("Below is a rendering of the page up to the first error."));
}

bool isXmlType(std::string_view type)
{
    return type == "text/xml" || type == "application/xml" || type == "application/xhtml+xml" ||
           type == "image/svg+xml";
}

} // namespace

void ParserBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    duk_push_object(c);
    void* parserProto = duk_get_heapptr(c, -1);
    m_bindings.method(
        -1, "parseFromString",
        [this](duk_context* c) {
            std::string text = ScriptBindings::stringArgument(c, 0);
            std::string type = ScriptBindings::stringArgument(c, 1);
            if (type != "text/html" && !isXmlType(type))
                throw DomError(
                    "TypeError",
                    Foundation::format(
                        "Failed to execute 'parseFromString' on 'DOMParser': The provided value '%s' is "
                        "not a valid enum value of type DOMParserSupportedType.",
                        type.c_str()));
            Document& document = m_bindings.makeDocument(m_bindings.host().document().url());
            document.setReadyState(Document::ReadyState::Complete);
            auto stop = [this] { return m_bindings.heap().overBudget() || m_bindings.heap().pastDeadline(); };
            // A parse cut off at the page's memory budget or its time answers nothing: the heap stops
            // the script as the native call returns. One past the parser's own working memory is
            // refused as innerHTML's is.
            if (type == "text/html") {
                ParseLimits limits = m_bindings.scriptParseLimits();
                limits.stop = stop;
                if (!HtmlParser::parseDocument(text, document, limits)) {
                    if (stop())
                        return duk_push_null(c), duk_ret_t(1);
                    throw DomError("RangeError", "The markup needs more than the parser may take");
                }
            } else {
                document.setXml(true);
                auto builder = std::make_shared<XmlTreeBuilder>(document, stop);
                auto parser = std::make_shared<Foundation::XMLParser>(Foundation::Data::fromString(text));
                parser->setDelegate(builder);
                if (!parser->parse()) {
                    if (builder->stopped())
                        return duk_push_null(c), duk_ret_t(1);
                    putParserError(document, *parser->parserError());
                }
            }
            m_bindings.pushNode(&document);
            return duk_ret_t(1);
        },
        2);
    duk_push_global_object(c);
    m_bindings.method(
        -1, "DOMParser",
        [parserProto](duk_context* c) {
            if (!duk_is_constructor_call(c))
                throw DomError("TypeError",
                               "Please use the 'new' operator: DOMParser cannot be called as a function");
            duk_push_this(c);
            duk_push_heapptr(c, parserProto);
            duk_set_prototype(c, -2);
            return duk_ret_t(0);
        },
        0);
    duk_get_prop_string(c, -1, "DOMParser");
    duk_dup(c, -3);
    duk_put_prop_string(c, -2, "prototype");
    duk_pop_3(c);
}

} // namespace WebKit
