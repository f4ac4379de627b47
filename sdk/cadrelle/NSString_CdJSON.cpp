#include "sdk/cadrelle/NSString_CdJSON.h"

#include "sdk/cadrelle/CdJsonParser.h"

#include "platform/foundation/Log.h"

namespace NSString_CdJSON {

Foundation::Value JSONValue(std::string_view text)
{
    auto parser = std::make_shared<CdJsonParser>();
    Foundation::Value value = parser->objectWithString(text);
    if (value.isNull())
        Foundation::log("-JSONValue failed. Error trace is: %@", parser->errorTraceValue());
    return value;
}

Foundation::Value JSONValue(const Foundation::Data& data)
{
    return JSONValue(data.view());
}

Foundation::Value JSONValue(const Foundation::Data& data, const CdJsonParser::ElementSink& each)
{
    auto parser = std::make_shared<CdJsonParser>();
    Foundation::Value value = parser->objectWithString(data.view(), each);
    if (value.isNull())
        Foundation::log("-JSONValue failed. Error trace is: %@", parser->errorTraceValue());
    return value;
}

std::optional<Foundation::Value> JSONFragmentValue(std::string_view text)
{
    auto parser = std::make_shared<CdJsonParser>();
    std::optional<Foundation::Value> value = parser->fragmentWithString(text);
    if (!value)
        Foundation::log("-JSONFragmentValue failed. Error trace is: %@", parser->errorTraceValue());
    return value;
}

} // namespace NSString_CdJSON
