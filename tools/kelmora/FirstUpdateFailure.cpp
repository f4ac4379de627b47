#include "FirstUpdateFailure.h"

#include "app/DataModel.h"
#include "app/SettingsManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"

namespace {

constexpr double kProbeSeconds = 5;

FirstUpdateFailure::SettingsAnswer& settingsAnswer()
{
    static Foundation::NoDestructor<FirstUpdateFailure::SettingsAnswer> s_answer;
    return *s_answer;
}

} // namespace

std::string FirstUpdateFailure::askSettings(const std::string& address)
{
    auto request = Foundation::MutableURLRequest::create(
        Foundation::URL::fromString(address), Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
        kProbeSeconds);
    Foundation::URLResponsePtr response;
    Foundation::ErrorPtr error;
    std::optional<Foundation::Data> body =
        Foundation::URLConnection::sendSynchronousRequest(request, &response, &error);
    if (error && error->code() == Foundation::URLErrorBadServerResponse)
        return UnreadableAnswer;
    if (error)
        return error->localizedDescription();
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (http && http->statusCode() != 200)
        return Foundation::format("status %d", http->statusCode());
    return body && !body->empty() ? "an answer that is no settings document" : "an empty answer";
}

void FirstUpdateFailure::setSettingsAnswer(SettingsAnswer answer)
{
    settingsAnswer() = std::move(answer);
}

Foundation::NotificationCenter::Observer FirstUpdateFailure::observe(Listener failed)
{
    return Foundation::NotificationCenter::defaultCenter().addObserver(
        kFirstBaseUpdateFailedNotification, {},
        [failed = std::move(failed)](const Foundation::Notification&) {
            std::string reason =
                std::string("the catalogue update failed (") + kFirstBaseUpdateFailedNotification + ")";
            if (SettingsManager::isSettingsReceived()) {
                failed(reason);
                return;
            }
            std::string address = SettingsManager::fixedServerURL() + "/data/init.json";
            auto said = [failed, reason = reason + ": no settings document from " +
                                          Foundation::URL::stringWithoutUserInfo(address)](
                            const std::string& answer) { failed(reason + " (" + answer + ")"); };
            if (const SettingsAnswer& answer = settingsAnswer())
                answer(address, said);
            else
                said(askSettings(address));
        });
}
