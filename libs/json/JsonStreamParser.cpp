#include "libs/json/JsonStreamParser.h"

#include "libs/json/JsonStreamParserAdapter.h"

#include "platform/foundation/Format.h"

JsonStreamParser::JsonStreamParser()
    : m_tokeniser(std::make_unique<JsonTokeniser>()), m_state(&JsonStreamParserStateStart::sharedInstance())
{
    m_stateStack.reserve(m_maxDepth);
}

const char* JsonStreamParser::tokenName(JsonTokenKind token)
{
    switch (token) {
    case JsonTokenKind::ArrayStart:
        return "start of array";
    case JsonTokenKind::ArrayEnd:
        return "end of array";
    case JsonTokenKind::ObjectStart:
        return "start of object";
    case JsonTokenKind::ObjectEnd:
        return "end of object";
    case JsonTokenKind::ValueSeparator:
        return "value separator";
    case JsonTokenKind::KeyValueSeparator:
        return "key-value separator";
    case JsonTokenKind::Number:
        return "number";
    case JsonTokenKind::String:
        return "string";
    case JsonTokenKind::True:
    case JsonTokenKind::False:
        return "boolean";
    case JsonTokenKind::Null:
        return "null";
    case JsonTokenKind::Error:
    case JsonTokenKind::None:
        break;
    }
    return "unknown token";
}

void JsonStreamParser::maxDepthError()
{
    m_error = Foundation::format("Input depth exceeds max depth of %u", m_maxDepth);
    m_state = &JsonStreamParserStateError::sharedInstance();
}

void JsonStreamParser::handleTokenNotExpectedHere(JsonTokenKind token)
{
    m_error = Foundation::format("Token '%@' not expected %@", tokenName(token), m_state->name());
    m_state = &JsonStreamParserStateError::sharedInstance();
}

template <class Delegate> void JsonStreamParser::openContainer(Delegate* delegate, bool array)
{
    if (m_stateStack.size() >= m_maxDepth) {
        maxDepthError();
        return;
    }
    if (array)
        notify(delegate, [&](auto& d) { d.parserFoundArrayStart(*this); });
    else
        notify(delegate, [&](auto& d) { d.parserFoundObjectStart(*this); });
    m_stateStack.push_back(m_state);
    m_state =
        array ? static_cast<const JsonStreamParserState*>(&JsonStreamParserStateArrayStart::sharedInstance())
              : &JsonStreamParserStateObjectStart::sharedInstance();
}

template <class Delegate>
void JsonStreamParser::closeContainer(Delegate* delegate, JsonTokenKind token, bool array)
{
    // The container counts as the value the enclosing state was waiting for.
    m_state = m_stateStack.back();
    m_stateStack.pop_back();
    advance(token);
    if (array)
        notify(delegate, [&](auto& d) { d.parserFoundArrayEnd(*this); });
    else
        notify(delegate, [&](auto& d) { d.parserFoundObjectEnd(*this); });
}

void JsonStreamParser::handleObjectStart()
{
    openContainer(m_eventDelegate, false);
}

void JsonStreamParser::handleObjectEnd(JsonTokenKind token)
{
    closeContainer(m_eventDelegate, token, false);
}

void JsonStreamParser::handleArrayStart()
{
    openContainer(m_eventDelegate, true);
}

void JsonStreamParser::handleArrayEnd(JsonTokenKind token)
{
    closeContainer(m_eventDelegate, token, true);
}

JsonStreamParserStatus JsonStreamParser::fail()
{
    m_state = &JsonStreamParserStateError::sharedInstance();
    return JsonStreamParserStatus::Error;
}

JsonStreamParserStatus JsonStreamParser::parse(std::string_view data)
{
    JsonUTF8Stream& stream = m_tokeniser->stream();
    stream.lend(data);
    std::shared_ptr<JsonStreamParserDelegate> delegate = m_delegate.lock();
    // However the parse ends: events go back to locking the delegate, and only the bytes of
    // an unfinished token are kept (none after an error, which is final).
    struct Scope {
        JsonStreamParser& parser;
        JsonUTF8Stream& stream;
        ~Scope()
        {
            parser.m_eventDelegate = nullptr;
            if (parser.m_state->isError())
                stream.setIndex(stream.length());
            stream.keepUnconsumed();
        }
    } scope{*this, stream};
    m_eventDelegate = delegate.get();

    if (m_state->isError())
        return JsonStreamParserStatus::Error;
    // The adapter, the delegate of every one-call parse, has its events called directly.
    if (auto* adapter = dynamic_cast<JsonStreamParserAdapter*>(m_eventDelegate))
        return parseTokens(adapter);
    return parseTokens(m_eventDelegate);
}

template <class Delegate> JsonStreamParserStatus JsonStreamParser::parseTokens(Delegate* delegate)
{
    // The error state is tested after every token; a pointer test is the cheap way.
    const JsonStreamParserState* const errorState = &JsonStreamParserStateError::sharedInstance();
    JsonTokenValue value;
    for (;;) {
        JsonTokenKind token = m_tokeniser->getToken(value);
        if (token == JsonTokenKind::Error) {
            m_error = m_tokeniser->error();
            return fail();
        }
        if (token == JsonTokenKind::None)
            return m_state->parserShouldReturn(*this);
        if (!m_state->parserShouldAcceptToken(*this, token)) {
            handleTokenNotExpectedHere(token);
            return JsonStreamParserStatus::Error;
        }
        switch (token) {
        case JsonTokenKind::ObjectStart:
            openContainer(delegate, false);
            break;
        case JsonTokenKind::ArrayStart:
            openContainer(delegate, true);
            break;
        case JsonTokenKind::ObjectEnd:
        case JsonTokenKind::ArrayEnd:
            closeContainer(delegate, token, token == JsonTokenKind::ArrayEnd);
            break;
        case JsonTokenKind::ValueSeparator:
        case JsonTokenKind::KeyValueSeparator:
            advance(token);
            break;
        case JsonTokenKind::Number:
            notify(delegate, [&](auto& d) { d.parserFoundNumber(*this, std::move(value.number)); });
            advance(token);
            break;
        case JsonTokenKind::String:
            if (m_state->needKey())
                notify(delegate, [&](auto& d) { d.parserFoundObjectKey(*this, std::move(value.string)); });
            else
                notify(delegate, [&](auto& d) { d.parserFoundString(*this, std::move(value.string)); });
            advance(token);
            break;
        case JsonTokenKind::True:
        case JsonTokenKind::False:
            notify(delegate, [&](auto& d) { d.parserFoundBoolean(*this, token == JsonTokenKind::True); });
            advance(token);
            break;
        case JsonTokenKind::Null:
            notify(delegate, [&](auto& d) { d.parserFoundNull(*this); });
            advance(token);
            break;
        case JsonTokenKind::Error:
        case JsonTokenKind::None:
            break;
        }
        if (m_state == errorState)
            return JsonStreamParserStatus::Error;
    }
}
