#include "platform/webkit/Text.h"

#include "platform/webkit/Document.h"

namespace WebKit {

Text::Text(Document* document, std::string data, bool comment)
    : Node(comment ? Type::Comment : Type::Text, document), m_data(std::move(data))
{
    recount();
}

void Text::recount()
{
    // The object with its shared-pointer block and allocator header, the parent's pointer to
    // it, and the text.
    countBytes(sizeof(Text) + 48 + heapBytes(m_data));
}

void Text::setData(std::string data)
{
    m_data = std::move(data);
    recount();
    if (document() && document()->observer() && document()->isConnected(*this))
        document()->observer()->textChanged(*this);
}

} // namespace WebKit
