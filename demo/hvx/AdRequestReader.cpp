#include "demo/hvx/AdRequestReader.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/String.h"

namespace Demo::Ads {

namespace {

std::optional<AdRequest> refuse(std::string* error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return std::nullopt;
}

} // namespace

std::optional<AdRequest> readAdRequest(std::string_view query, std::string* error)
{
    AdRequest request;
    std::map<std::string, std::string> pairs;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view piece = query.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            return refuse(error, "a piece without \"=\"");
        std::optional<std::string> key = Foundation::removingPercentEscapes(piece.substr(0, equals));
        std::optional<std::string> value = Foundation::removingPercentEscapes(piece.substr(equals + 1));
        if (!key || !value)
            return refuse(error, "an undecodable escape");
        if (!pairs.emplace(*key, *value).second)
            return refuse(error, "\"" + *key + "\" twice");
    }
    auto take = [&](const char* name) -> std::optional<std::string> {
        auto found = pairs.find(name);
        if (found == pairs.end())
            return std::nullopt;
        std::string value = std::move(found->second);
        pairs.erase(found);
        return value;
    };
    std::optional<std::string> slotName = take("slotname");
    if (!slotName || slotName->empty())
        return refuse(error, "no slot name");
    request.slotName = std::move(*slotName);
    request.requestId = take("request_id").value_or("");
    request.parametersJSON = take("params");
    if (request.parametersJSON) {
        std::optional<Foundation::Value> parsed = Foundation::JSONSerialization::JSONObjectWithData(
            Foundation::Data::fromString(*request.parametersJSON), 0, nullptr);
        if (!parsed || !parsed->isDictionary())
            return refuse(error, "parameters that are no JSON object");
        request.parameters = std::move(*parsed);
    }
    request.others = std::move(pairs);
    return request;
}

} // namespace Demo::Ads
