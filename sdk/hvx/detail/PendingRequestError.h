// A stand-in for the SDK's request error until its own class lands: domain "com.harlund.ads",
// the code, the message under the description and failure-reason keys, and "HttpStatus" for a
// status above 0.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/network/HTTPURLResponse.h"

#include <optional>
#include <string>

class HVXRequestPrivate;

namespace HVXPending {

inline Foundation::ErrorPtr requestError(int code, const std::shared_ptr<HVXRequestPrivate>& request,
                                         int status,
                                         const std::optional<std::string>& customMessage = std::nullopt)
{
    static const char* const Messages[] = {
        "Invalid ad request parameter(s).  Check the Xcode console for details.", "No ad to show.",
        "A network error occurred.", "Server error processing the request."};
    std::string message = customMessage ? *customMessage
                                        : std::string("Request Error: ") +
                                              (code >= 0 && code < 4 ? Messages[code] : Messages[0]);
    Foundation::Dictionary info;
    info.set("NSLocalizedDescription", Foundation::Value(message));
    info.set("NSLocalizedFailureReason", Foundation::Value(message));
    if (status > 0)
        info.set("HttpStatus", Foundation::Value(Foundation::format(
                                   "HTTP status %ld:  %@", long(status),
                                   Foundation::HTTPURLResponse::localizedStringForStatusCode(status))));
    return Foundation::Error::create("com.harlund.ads", code, info);
}

} // namespace HVXPending
