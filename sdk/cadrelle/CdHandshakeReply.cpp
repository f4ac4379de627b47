#include "sdk/cadrelle/CdHandshakeReply.h"

#include "platform/foundation/XMLParser.h"

#include <memory>
#include <utility>

namespace {

// The reader's delegate: collects the text of the elements the reply is read for.
class HandshakeReplyCollector : public Foundation::XMLParserDelegate {
public:
    explicit HandshakeReplyCollector(const Foundation::Dictionary& adapters) : m_initialAdapters(adapters)
    {
        m_reply.adapters = adapters;
    }

    CdHandshakeReply take(bool parsed)
    {
        if (parsed && m_closedHandshake) {
            m_reply.ok = true;
            return std::move(m_reply);
        }
        CdHandshakeReply refused;
        refused.adapters = std::move(m_initialAdapters);
        return refused;
    }

    void didStartElement(Foundation::XMLParser& parser, const std::string& elementName,
                         const Foundation::Dictionary& attributes) override
    {
        if (elementName == "handShake") {
            const std::string* status = attributes["status"].asString();
            if (!status || *status != "OK")
                parser.abortParsing();
        }
        if (elementName == "cid" || elementName == "cuid" || m_reply.adapters.contains(elementName)) {
            m_collecting = true;
            m_text.clear();
        }
    }

    void foundCharacters(Foundation::XMLParser&, const std::string& string) override
    {
        if (m_collecting)
            m_text += string;
    }

    void didEndElement(Foundation::XMLParser&, const std::string& elementName) override
    {
        if (elementName == "cid")
            m_reply.cid = m_text;
        else if (elementName == "cuid")
            m_reply.cuid = m_text;
        else if (elementName == "handShake")
            m_closedHandshake = true;
        else if (Foundation::Value* value = m_reply.adapters.find(elementName))
            *value = Foundation::Value(m_text);
        m_collecting = false;
    }

private:
    Foundation::Dictionary m_initialAdapters;
    CdHandshakeReply m_reply;
    std::string m_text;
    bool m_collecting = false;
    bool m_closedHandshake = false;
};

} // namespace

CdHandshakeReply CdHandshakeReply::read(const Foundation::Data& reply, const Foundation::Dictionary& adapters)
{
    auto collector = std::make_shared<HandshakeReplyCollector>(adapters);
    auto parser = std::make_shared<Foundation::XMLParser>(reply);
    parser->setDelegate(collector);
    bool parsed = parser->parse();
    return collector->take(parsed);
}
