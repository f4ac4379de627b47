#include "libs/json/JsonStreamParserState.h"

#include "libs/json/JsonStreamParser.h"
#include "platform/foundation/NoDestructor.h"

using JsonTokenSets::of;

struct JsonStreamParserStates {
    JsonStreamParserStateStart start;
    JsonStreamParserStateComplete complete;
    JsonStreamParserStateError error;
    JsonStreamParserStateObjectStart objectStart{&objectGotKey};
    JsonStreamParserStateObjectGotKey objectGotKey{&objectSeparator};
    JsonStreamParserStateObjectSeparator objectSeparator{&objectGotValue};
    JsonStreamParserStateObjectGotValue objectGotValue{&objectNeedKey};
    JsonStreamParserStateObjectNeedKey objectNeedKey{&objectGotKey};
    JsonStreamParserStateArrayStart arrayStart{&arrayGotValue};
    JsonStreamParserStateArrayGotValue arrayGotValue{&arrayNeedValue};
    JsonStreamParserStateArrayNeedValue arrayNeedValue{&arrayGotValue};

    static const JsonStreamParserStates& shared()
    {
        // Never destroyed: a parser still running on a background thread while the process
        // exits keeps pointing at these states.
        static const Foundation::NoDestructor<JsonStreamParserStates> s_states;
        return *s_states;
    }
};

JsonStreamParserStatus JsonStreamParserState::parserShouldReturn(const JsonStreamParser&) const
{
    return JsonStreamParserStatus::WaitingForData;
}

void JsonStreamParserState::parserShouldTransitionTo(JsonStreamParser& parser, JsonTokenKind) const
{
    if (m_next)
        parser.setState(*m_next);
}

// Outside the outer-most value

JsonStreamParserStateStart::JsonStreamParserStateStart()
    : JsonStreamParserState({of({JsonTokenKind::ArrayStart, JsonTokenKind::ObjectStart})})
{
}

void JsonStreamParserStateStart::parserShouldTransitionTo(JsonStreamParser& parser, JsonTokenKind) const
{
    if (parser.supportMultipleDocuments())
        parser.setState(sharedInstance());
    else
        parser.setState(JsonStreamParserStateComplete::sharedInstance());
}

JsonStreamParserStateComplete::JsonStreamParserStateComplete() : JsonStreamParserState({}) {}

JsonStreamParserStatus JsonStreamParserStateComplete::parserShouldReturn(const JsonStreamParser&) const
{
    return JsonStreamParserStatus::Complete;
}

JsonStreamParserStateError::JsonStreamParserStateError() : JsonStreamParserState({}) {}

JsonStreamParserStatus JsonStreamParserStateError::parserShouldReturn(const JsonStreamParser&) const
{
    return JsonStreamParserStatus::Error;
}

// Objects

JsonStreamParserStateObjectStart::JsonStreamParserStateObjectStart(const JsonStreamParserState* next)
    : JsonStreamParserState({of({JsonTokenKind::ObjectEnd, JsonTokenKind::String}), next, true})
{
}

JsonStreamParserStateObjectGotKey::JsonStreamParserStateObjectGotKey(const JsonStreamParserState* next)
    : JsonStreamParserState({of({JsonTokenKind::KeyValueSeparator}), next})
{
}

JsonStreamParserStateObjectSeparator::JsonStreamParserStateObjectSeparator(const JsonStreamParserState* next)
    : JsonStreamParserState({JsonTokenSets::values, next})
{
}

JsonStreamParserStateObjectGotValue::JsonStreamParserStateObjectGotValue(const JsonStreamParserState* next)
    : JsonStreamParserState({of({JsonTokenKind::ObjectEnd, JsonTokenKind::ValueSeparator}), next})
{
}

JsonStreamParserStateObjectNeedKey::JsonStreamParserStateObjectNeedKey(const JsonStreamParserState* next)
    : JsonStreamParserState({of({JsonTokenKind::String}), next, true})
{
}

// Arrays

JsonStreamParserStateArrayStart::JsonStreamParserStateArrayStart(const JsonStreamParserState* next)
    : JsonStreamParserState({JsonTokenSets::values | of({JsonTokenKind::ArrayEnd}), next})
{
}

JsonStreamParserStateArrayGotValue::JsonStreamParserStateArrayGotValue(const JsonStreamParserState* next)
    : JsonStreamParserState({of({JsonTokenKind::ArrayEnd, JsonTokenKind::ValueSeparator}), next})
{
}

JsonStreamParserStateArrayNeedValue::JsonStreamParserStateArrayNeedValue(const JsonStreamParserState* next)
    : JsonStreamParserState({JsonTokenSets::values, next})
{
}

// The shared instances

const JsonStreamParserStateStart& JsonStreamParserStateStart::sharedInstance()
{
    return JsonStreamParserStates::shared().start;
}

const JsonStreamParserStateComplete& JsonStreamParserStateComplete::sharedInstance()
{
    return JsonStreamParserStates::shared().complete;
}

const JsonStreamParserStateError& JsonStreamParserStateError::sharedInstance()
{
    return JsonStreamParserStates::shared().error;
}

const JsonStreamParserStateObjectStart& JsonStreamParserStateObjectStart::sharedInstance()
{
    return JsonStreamParserStates::shared().objectStart;
}

const JsonStreamParserStateObjectGotKey& JsonStreamParserStateObjectGotKey::sharedInstance()
{
    return JsonStreamParserStates::shared().objectGotKey;
}

const JsonStreamParserStateObjectSeparator& JsonStreamParserStateObjectSeparator::sharedInstance()
{
    return JsonStreamParserStates::shared().objectSeparator;
}

const JsonStreamParserStateObjectGotValue& JsonStreamParserStateObjectGotValue::sharedInstance()
{
    return JsonStreamParserStates::shared().objectGotValue;
}

const JsonStreamParserStateObjectNeedKey& JsonStreamParserStateObjectNeedKey::sharedInstance()
{
    return JsonStreamParserStates::shared().objectNeedKey;
}

const JsonStreamParserStateArrayStart& JsonStreamParserStateArrayStart::sharedInstance()
{
    return JsonStreamParserStates::shared().arrayStart;
}

const JsonStreamParserStateArrayGotValue& JsonStreamParserStateArrayGotValue::sharedInstance()
{
    return JsonStreamParserStates::shared().arrayGotValue;
}

const JsonStreamParserStateArrayNeedValue& JsonStreamParserStateArrayNeedValue::sharedInstance()
{
    return JsonStreamParserStates::shared().arrayNeedValue;
}
