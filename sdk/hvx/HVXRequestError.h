// The one error of every failure callback of the ad SDK: domain "com.harlund.ads", codes 0 to
// 10 with fixed messages ("Request Error: " and the message unless a custom one is given, under
// both the description and the failure reason), the request's parameters for an invalid
// request (code 0), and "HttpStatus" for an HTTP status above 0. An ad whose page was stopped
// fails with code 2 and a message saying so.
#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <string>

class HVXRequest;

inline constexpr const char* HVXRequestErrorDomain = "com.harlund.ads";

enum HVXRequestErrorCode : int32_t {
    kHVXErrorInvalidRequest = 0,
    kHVXErrorNoFill = 1,
    kHVXErrorNetworkError = 2,
    kHVXErrorServerError = 3,
    kHVXErrorOSVersionTooLow = 4,
    kHVXErrorTimeout = 5,
    kHVXErrorInterstitialAlreadyUsed = 6,
    kHVXErrorMediationDataError = 7,
    kHVXErrorMediationAdapterError = 8,
    kHVXErrorMediationNoFill = 9,
    kHVXErrorMediationInvalidAdSize = 10,
};

class HVXRequestError : public Foundation::Named<HVXRequestError, "HVXRequestError", Foundation::Error> {
public:
    using Named::Named;

    static std::shared_ptr<HVXRequestError> errorWithCode(int32_t code,
                                                          const std::shared_ptr<HVXRequest>& request,
                                                          int32_t httpStatusCode,
                                                          const std::optional<std::string>& customMessage);
    static std::shared_ptr<HVXRequestError>
    errorWithCode(int32_t code, const std::shared_ptr<HVXRequest>& request, int32_t httpStatusCode);
    static std::shared_ptr<HVXRequestError> errorWithCode(int32_t code,
                                                          const std::shared_ptr<HVXRequest>& request);
    static std::shared_ptr<HVXRequestError> errorWithCode(int32_t code, const std::string& customMessage);
    static std::shared_ptr<HVXRequestError> errorWithCode(int32_t code);
    // The failure of an ad whose page was stopped for good (it ran away, or spent the share of the
    // main thread its frames draw on): code 2, "Request Error: The ad's page was stopped: <reason>."
    static std::shared_ptr<HVXRequestError> errorForStoppedPage(const std::string& reason,
                                                                const std::shared_ptr<HVXRequest>& request);
    // "Request Error: " and the code's message (code 0's for an unknown code).
    static std::string localizedStringForErrorCode(int32_t code);
};
