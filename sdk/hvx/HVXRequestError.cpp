#include "sdk/hvx/HVXRequestError.h"

#include "platform/foundation/Format.h"
#include "platform/network/HTTPURLResponse.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/support/HVXDevice.h"

#include <array>
#include <mutex>

namespace {

const std::array<std::string, 11>& messages()
{
    static const std::array<std::string, 11> s_messages = [] {
        int32_t major = 0, minor = 0, bug = 0;
        HVXDevice::getOSMajor(&major, &minor, &bug);
        return std::array<std::string, 11>{
            "Invalid ad request parameter(s).  Check the Xcode console for details.",
            "No ad to show.",
            "A network error occurred.",
            "Server error processing the request.",
            Foundation::format("This device's OS is %ld.%ld.%ld.  It is below the minimum of %ld.%ld.",
                               long(major), long(minor), long(bug), 4L, 3L),
            "The Harlund Ad request was unable to be fulfilled before a timeout occurred.",
            "Will not send request because interstitial object has been used.",
            "The Pexora Mediation reponse was invalid.",
            "Cannot find an ad network adapter for mediation.",
            "No ad to show from all configured ad networks.",
            "Incompatible ad type requested.",
        };
    }();
    return s_messages;
}

} // namespace

std::string HVXRequestError::localizedStringForErrorCode(int32_t code)
{
    const auto& table = messages();
    size_t index = (code >= 0 && size_t(code) < table.size()) ? size_t(code) : 0;
    return "Request Error: " + table[index];
}

std::shared_ptr<HVXRequestError>
HVXRequestError::errorWithCode(int32_t code, const std::shared_ptr<HVXRequest>& request,
                               int32_t httpStatusCode, const std::optional<std::string>& customMessage)
{
    std::string message = customMessage ? *customMessage : localizedStringForErrorCode(code);
    Foundation::Dictionary userInfo{{Foundation::LocalizedDescriptionKey, message},
                                    {Foundation::LocalizedFailureReasonErrorKey, message}};
    if (request && code == 0)
        if (auto concrete = std::dynamic_pointer_cast<HVXRequestPrivate>(request))
            userInfo.merge(concrete->parameters());
    if (httpStatusCode > 0)
        userInfo.set(
            "HttpStatus",
            Foundation::format("HTTP status %ld:  %@", long(httpStatusCode),
                               Foundation::HTTPURLResponse::localizedStringForStatusCode(httpStatusCode)));
    return std::make_shared<HVXRequestError>(HVXRequestErrorDomain, code, std::move(userInfo));
}

std::shared_ptr<HVXRequestError> HVXRequestError::errorWithCode(int32_t code,
                                                                const std::shared_ptr<HVXRequest>& request,
                                                                int32_t httpStatusCode)
{
    return errorWithCode(code, request, httpStatusCode, std::nullopt);
}

std::shared_ptr<HVXRequestError> HVXRequestError::errorWithCode(int32_t code,
                                                                const std::shared_ptr<HVXRequest>& request)
{
    return errorWithCode(code, request, 0, std::nullopt);
}

std::shared_ptr<HVXRequestError> HVXRequestError::errorWithCode(int32_t code,
                                                                const std::string& customMessage)
{
    return errorWithCode(code, nullptr, 0, customMessage);
}

std::shared_ptr<HVXRequestError> HVXRequestError::errorWithCode(int32_t code)
{
    return errorWithCode(code, nullptr, 0, std::nullopt);
}

std::shared_ptr<HVXRequestError>
HVXRequestError::errorForStoppedPage(const std::string& reason, const std::shared_ptr<HVXRequest>& request)
{
    return errorWithCode(kHVXErrorNetworkError, request, 0,
                         "Request Error: The ad's page was stopped: " + reason + ".");
}
