#include "libs/json/JsonParser.h"

#include "libs/json/JsonStreamParser.h"
#include "libs/json/JsonStreamParserAccumulator.h"
#include "libs/json/JsonStreamParserAdapter.h"

using Foundation::Value;

Value JsonParser::objectWithData(const Foundation::Data* data)
{
    if (!data) {
        m_error = "Input was 'nil'";
        return {};
    }
    return objectWithBytes(data->view());
}

Value JsonParser::objectWithString(std::optional<std::string_view> text)
{
    if (!text) {
        m_error = "Input was 'nil'";
        return {};
    }
    return objectWithBytes(*text);
}

Value JsonParser::objectWithString(std::optional<std::string_view> text, Foundation::ErrorPtr* error)
{
    Value result = objectWithString(text);
    if (result.isNull() && error)
        *error = Foundation::Error::withDescription(JsonParserErrorDomain, 0, m_error);
    return result;
}

Value JsonParser::objectWithBytes(std::string_view bytes)
{
    auto accumulator = std::make_shared<JsonStreamParserAccumulator>();
    auto adapter = std::make_shared<JsonStreamParserAdapter>();
    adapter->setDelegate(accumulator);
    JsonStreamParser parser;
    parser.setMaxDepth(m_maxDepth);
    parser.setDelegate(adapter);

    switch (parser.parse(bytes)) {
    case JsonStreamParserStatus::Complete:
        return accumulator->value();
    case JsonStreamParserStatus::WaitingForData:
        m_error = "Unexpected end of input";
        return {};
    case JsonStreamParserStatus::Error:
        break;
    }
    m_error = parser.error();
    return {};
}
