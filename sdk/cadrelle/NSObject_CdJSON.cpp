#include "sdk/cadrelle/NSObject_CdJSON.h"

#include "sdk/cadrelle/CdJsonWriter.h"

#include "platform/foundation/Log.h"

namespace NSObject_CdJSON {

std::optional<std::string> JSONRepresentation(const Foundation::Value& value)
{
    auto writer = std::make_shared<CdJsonWriter>();
    std::optional<std::string> json = writer->stringWithObject(value);
    if (!json)
        Foundation::log("-JSONRepresentation failed. Error trace is: %@", writer->errorTraceValue());
    return json;
}

std::optional<std::string> JSONFragment(const Foundation::Value& value)
{
    auto writer = std::make_shared<CdJsonWriter>();
    std::optional<std::string> json = writer->stringWithFragment(value);
    if (!json)
        Foundation::log("-JSONFragment failed. Error trace is: %@", writer->errorTraceValue());
    return json;
}

} // namespace NSObject_CdJSON
