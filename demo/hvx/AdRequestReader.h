// The demo ad server's reader of an ad request's query, as the demo's core script writes it:
// "slotname=..&request_id=..&params=<the request parameters as JSON>", each value
// percent-encoded (UTF-8). Pieces are split at "&"; a key may come once; "slotname" is
// required and not empty; "params", when present, must be a JSON object. Any other key is
// kept in `others`. The reader is fuzzed (hvx-ad-request).
#pragma once

#include "platform/foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Demo::Ads {

struct AdRequest {
    std::string slotName;
    std::string requestId;
    std::optional<std::string> parametersJSON; // the text as sent
    Foundation::Value parameters;              // that text read (a dictionary), null without it
    std::map<std::string, std::string> others;
};

// The request, or none with the reason in `error`.
std::optional<AdRequest> readAdRequest(std::string_view query, std::string* error = nullptr);

} // namespace Demo::Ads
