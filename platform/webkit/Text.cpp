#include "platform/webkit/Text.h"

#include "platform/webkit/Document.h"

namespace WebKit {

Text::Text(Document* document, std::string data, bool comment)
    : Node(comment ? Type::Comment : Type::Text, document), m_data(std::move(data))
{
}

void Text::setData(std::string data)
{
    m_data = std::move(data);
    if (document() && document()->observer() && document()->isConnected(*this))
        document()->observer()->textChanged(*this);
}

} // namespace WebKit
