#include "libs/json/JsonStreamWriterState.h"

#include "libs/json/JsonStreamWriter.h"
#include "platform/foundation/NoDestructor.h"

#include <string>

namespace {

// Each state is one shared object, never destroyed: a writer still running on a background
// thread while the process exits keeps pointing at its state.
template <class State> const State& sharedState()
{
    static const Foundation::NoDestructor<State> s_state;
    return *s_state;
}

} // namespace

bool JsonStreamWriterState::isInvalidState(JsonStreamWriter&) const
{
    return false;
}

void JsonStreamWriterState::appendSeparator(JsonStreamWriter&) const {}

bool JsonStreamWriterState::expectingKey(JsonStreamWriter&) const
{
    return false;
}

void JsonStreamWriterState::transitionState(JsonStreamWriter&) const {}

void JsonStreamWriterState::appendWhitespace(JsonStreamWriter& writer) const
{
    std::string whitespace = "\n";
    whitespace.append(writer.stateStack().size() * 2, ' ');
    writer.appendBytes(whitespace.data(), whitespace.size());
}

char JsonStreamWriterState::closingBracket() const
{
    return 0;
}

bool JsonStreamWriterState::refusesClose(JsonStreamWriter& writer, char bracket) const
{
    if (bracket == closingBracket())
        return false;
    writer.setError(bracket == ']' ? "JSON array close does not match an open array"
                                   : "JSON object close does not match an open object");
    return true;
}

const JsonStreamWriterStateStart& JsonStreamWriterStateStart::sharedInstance()
{
    return sharedState<JsonStreamWriterStateStart>();
}

void JsonStreamWriterStateStart::transitionState(JsonStreamWriter& writer) const
{
    writer.setState(JsonStreamWriterStateComplete::sharedInstance());
}

const JsonStreamWriterStateComplete& JsonStreamWriterStateComplete::sharedInstance()
{
    return sharedState<JsonStreamWriterStateComplete>();
}

bool JsonStreamWriterStateComplete::isInvalidState(JsonStreamWriter& writer) const
{
    writer.setError("Stream is closed");
    return true;
}

const JsonStreamWriterStateObjectStart& JsonStreamWriterStateObjectStart::sharedInstance()
{
    return sharedState<JsonStreamWriterStateObjectStart>();
}

bool JsonStreamWriterStateObjectStart::expectingKey(JsonStreamWriter& writer) const
{
    writer.setError("JSON object key must be string");
    return true;
}

void JsonStreamWriterStateObjectStart::transitionState(JsonStreamWriter& writer) const
{
    writer.setState(JsonStreamWriterStateObjectValue::sharedInstance());
}

char JsonStreamWriterStateObjectStart::closingBracket() const
{
    return '}';
}

const JsonStreamWriterStateObjectKey& JsonStreamWriterStateObjectKey::sharedInstance()
{
    return sharedState<JsonStreamWriterStateObjectKey>();
}

void JsonStreamWriterStateObjectKey::appendSeparator(JsonStreamWriter& writer) const
{
    writer.appendBytes(",", 1);
}

const JsonStreamWriterStateObjectValue& JsonStreamWriterStateObjectValue::sharedInstance()
{
    return sharedState<JsonStreamWriterStateObjectValue>();
}

void JsonStreamWriterStateObjectValue::appendSeparator(JsonStreamWriter& writer) const
{
    writer.appendBytes(":", 1);
}

void JsonStreamWriterStateObjectValue::transitionState(JsonStreamWriter& writer) const
{
    writer.setState(JsonStreamWriterStateObjectKey::sharedInstance());
}

void JsonStreamWriterStateObjectValue::appendWhitespace(JsonStreamWriter& writer) const
{
    writer.appendBytes(" ", 1);
}

bool JsonStreamWriterStateObjectValue::refusesClose(JsonStreamWriter& writer, char) const
{
    writer.setError("JSON object key must have a value");
    return true;
}

const JsonStreamWriterStateArrayStart& JsonStreamWriterStateArrayStart::sharedInstance()
{
    return sharedState<JsonStreamWriterStateArrayStart>();
}

void JsonStreamWriterStateArrayStart::transitionState(JsonStreamWriter& writer) const
{
    writer.setState(JsonStreamWriterStateArrayValue::sharedInstance());
}

char JsonStreamWriterStateArrayStart::closingBracket() const
{
    return ']';
}

const JsonStreamWriterStateArrayValue& JsonStreamWriterStateArrayValue::sharedInstance()
{
    return sharedState<JsonStreamWriterStateArrayValue>();
}

void JsonStreamWriterStateArrayValue::appendSeparator(JsonStreamWriter& writer) const
{
    writer.appendBytes(",", 1);
}

char JsonStreamWriterStateArrayValue::closingBracket() const
{
    return ']';
}
