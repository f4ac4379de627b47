#include "libs/json/JsonParsing.h"

#include "libs/json/JsonParser.h"

#include "platform/foundation/Log.h"

Foundation::Value JSONValue(std::string_view text)
{
    JsonParser parser;
    Foundation::Value value = parser.objectWithString(text);
    if (value.isNull())
        Foundation::log("-JSONValue failed. Error is: %@", parser.error());
    return value;
}

Foundation::Value JSONValue(const Foundation::Data& data)
{
    JsonParser parser;
    Foundation::Value value = parser.objectWithData(data);
    if (value.isNull())
        Foundation::log("-JSONValue failed. Error is: %@", parser.error());
    return value;
}
