#include "libs/json/JsonWriting.h"

#include "libs/json/JsonWriter.h"

#include "platform/foundation/Log.h"

std::optional<std::string> JSONRepresentation(const Foundation::Value& value)
{
    JsonWriter writer;
    std::optional<std::string> text = writer.stringWithObject(value);
    if (!text)
        Foundation::log("-JSONRepresentation failed. Error is: %@", writer.error());
    return text;
}
