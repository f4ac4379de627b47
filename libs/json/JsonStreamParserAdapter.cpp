#include "libs/json/JsonStreamParserAdapter.h"

#include "platform/foundation/Exception.h"

using Foundation::Value;

JsonStreamParserAdapter::JsonStreamParserAdapter()
{
    m_members.reserve(32);
    m_elements.reserve(32);
    m_stack.reserve(32);
}

void JsonStreamParserAdapter::open(ContainerType type)
{
    if (++m_depth <= m_levelsToSkip)
        return;
    m_stack.push_back({type, type == ContainerType::Array ? m_elements.size() : m_members.size(), false});
    m_currentType = type;
}

void JsonStreamParserAdapter::close(JsonStreamParser& parser)
{
    if (m_depth-- <= m_levelsToSkip)
        return;
    const OpenContainer& container = m_stack.back();
    Value finished;
    if (container.type == ContainerType::Array) {
        auto first = m_elements.begin() + std::ptrdiff_t(container.first);
        finished =
            Foundation::Array(std::make_move_iterator(first), std::make_move_iterator(m_elements.end()));
        m_elements.erase(first, m_elements.end());
    } else {
        auto first = m_members.begin() + std::ptrdiff_t(container.first);
        finished = Foundation::Dictionary(std::vector<Foundation::Dictionary::Entry>(
            std::make_move_iterator(first), std::make_move_iterator(m_members.end())));
        m_members.erase(first, m_members.end());
    }
    pop();
    parserFound(parser, std::move(finished));
}

void JsonStreamParserAdapter::pop()
{
    m_stack.pop_back();
    m_currentType = m_stack.empty() ? ContainerType::None : m_stack.back().type;
}

void JsonStreamParserAdapter::parserFound(JsonStreamParser& parser, Value value)
{
    switch (m_currentType) {
    case ContainerType::Array:
        m_elements.push_back(std::move(value));
        break;
    case ContainerType::Object:
        if (!m_stack.back().keyPending)
            Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                         "Object value arrived without a pending key");
        // Members of containers inside the value have been taken away: the key is the last.
        m_members.back().second = std::move(value);
        m_stack.back().keyPending = false;
        break;
    case ContainerType::None:
        if (auto delegate = m_delegate.lock()) {
            if (value.isArray())
                delegate->parserFoundArray(parser, std::move(value));
            else
                delegate->parserFoundObject(parser, std::move(value));
        }
        break;
    }
}

void JsonStreamParserAdapter::parserFoundObjectStart(JsonStreamParser&)
{
    open(ContainerType::Object);
}

void JsonStreamParserAdapter::parserFoundObjectKey(JsonStreamParser&, std::string&& key)
{
    if (m_currentType != ContainerType::Object)
        return;
    m_members.emplace_back().first = std::move(key);
    m_stack.back().keyPending = true;
}

void JsonStreamParserAdapter::parserFoundObjectEnd(JsonStreamParser& parser)
{
    close(parser);
}

void JsonStreamParserAdapter::parserFoundArrayStart(JsonStreamParser&)
{
    open(ContainerType::Array);
}

void JsonStreamParserAdapter::parserFoundArrayEnd(JsonStreamParser& parser)
{
    close(parser);
}

void JsonStreamParserAdapter::parserFoundBoolean(JsonStreamParser& parser, bool value)
{
    parserFound(parser, Value(value));
}

void JsonStreamParserAdapter::parserFoundNull(JsonStreamParser& parser)
{
    parserFound(parser, Value());
}

void JsonStreamParserAdapter::parserFoundNumber(JsonStreamParser& parser, Value&& number)
{
    parserFound(parser, std::move(number));
}

void JsonStreamParserAdapter::parserFoundString(JsonStreamParser& parser, std::string&& string)
{
    parserFound(parser, Value(std::move(string)));
}
