#include "app/ServerModel.h"

#include "app/AlertsModel.h"
#include "app/AppDelegate.h"
#include "app/DeviceFamily.h"
#include "app/SettingsManager.h"
#include "libs/http/HttpFormDataRequest.h"
#include "libs/http/HttpRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "sdk/cadrelle/NSString_CdJSON.h"

using Foundation::Dictionary;
using Foundation::Value;

namespace {

constexpr double RequestTimeOut = 20;
constexpr double AlertsTimeOut = 25;

std::optional<Foundation::URL> fixedServerURLForPath(const std::string& path)
{
    return Foundation::URL::fromString(SettingsManager::fixedServerURL() + "/" + path);
}

void deliverOnMainQueue(ServerModel::ResponseHandler handler, std::optional<Dictionary> response)
{
    Dispatch::Queue::main().async([handler = std::move(handler), response = std::move(response)] {
        if (handler)
            handler(response);
    });
}

std::optional<Dictionary> settingsFromAnswer(const Foundation::URLResponsePtr& response,
                                             const std::optional<Foundation::Data>& data)
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http || http->statusCode() != 200 || !data || data->empty())
        return std::nullopt;
    Value document = NSString_CdJSON::JSONValue(*data);
    if (!document.isDictionary())
        return std::nullopt;
    return document.dictionary();
}

std::optional<Foundation::URL> archiveURL()
{
    std::shared_ptr<SettingsManager> settings = AppDelegate::sharedDelegate()->settingsManager();
    bool alternative = settings && settings->shouldUseFakeAppData();
    return Foundation::URL::fromString(
        SettingsManager::actualURLforPath(alternative ? "data/data_stat.zip" : "data/data_ru.zip"));
}

} // namespace

std::string ServerModel::archiveFilePath()
{
    return Foundation::format("%@/.update_lite.zip", Foundation::Sandbox::libraryDirectory());
}

void ServerModel::requestAppInitializationSetitngs(ResponseHandler handler)
{
    auto request = Foundation::MutableURLRequest::create(
        fixedServerURLForPath("data/init.json"),
        Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // The answer is read once, from this one exchange: a status-200 JSON object is the document.
    Foundation::URLConnection::sendAsynchronousRequest(
        request, Foundation::OperationQueue::create(),
        [handler = std::move(handler)](const Foundation::URLResponsePtr& response,
                                       const std::optional<Foundation::Data>& data,
                                       const Foundation::ErrorPtr& error) {
            deliverOnMainQueue(handler, error ? std::nullopt : settingsFromAnswer(response, data));
        });
}

void ServerModel::checkUpdateForAlerts()
{
    auto self = this->self<ServerModel>();
    Dispatch::Queue::global(Dispatch::Priority::Default).async([self] {
        auto request = HttpRequest::requestWithURL(fixedServerURLForPath("data/alerts.json"));
        request->setDelegate(std::static_pointer_cast<HttpRequestDelegate>(self));
        request->setTimeOutSeconds(AlertsTimeOut);
        request->setDefaultResponseEncoding(HttpUTF8StringEncoding);
        request->startSynchronous();
        std::optional<std::string> text = request->responseString();
        Dispatch::Queue::main().async([text = std::move(text)] {
            if (!text || text->empty())
                return;
            Value alerts = NSString_CdJSON::JSONValue(*text);
            if (alerts.isArray())
                AlertsModel::sharedModel()->updateAlerts(alerts.array());
        });
    });
}

void ServerModel::requestUpdateFileModificationDate(ResponseHandler handler)
{
    auto request = Foundation::MutableURLRequest::create(archiveURL());
    request->setHTTPMethod("HEAD");
    Foundation::URLConnection::sendAsynchronousRequest(
        request, Foundation::OperationQueue::create(),
        [handler = std::move(handler)](const Foundation::URLResponsePtr& response,
                                       const std::optional<Foundation::Data>&,
                                       const Foundation::ErrorPtr& error) {
            std::optional<Dictionary> result;
            auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
            if (!error && http) {
                std::optional<std::string> lastModified = http->valueForHTTPHeaderField("Last-Modified");
                if (lastModified && !lastModified->empty())
                    result = Dictionary{{"last-modified", *lastModified}};
            }
            if (handler)
                handler(result);
        });
}

void ServerModel::requestLiteUpdate(ResponseHandler handler)
{
    auto request = HttpFormDataRequest::requestWithURL(archiveURL());
    request->setRequestMethod("GET");
    request->setUserInfo(Dictionary{{"lite_update", true}});
    configureAndStartRequest(request, std::move(handler));
}

void ServerModel::requestTVshowDetailsForId(const Value& showId, const Value& seasonNumber,
                                            bool withErrorHandle, ResponseHandler handler)
{
    // The identifiers are put into the path before it is joined to the base address, so that
    // nothing in the server-given base is ever read as a format.
    std::string path = Foundation::format("api/kelmora/rs/?id=%@&season=%@", showId, seasonNumber);
    auto request = HttpFormDataRequest::requestWithURL(
        Foundation::URL::fromString(SettingsManager::actualURLforPath(path)));
    request->setUserInfo(Dictionary{{"artwork_update", withErrorHandle}});
    configureAndStartRequest(request, std::move(handler));
}

void ServerModel::requestEpisodeDetailsForTVShow(const Value& showId, const Value& seasonNumber,
                                                 const Value& episodeNumber, ResponseHandler handler)
{
    std::string path =
        Foundation::format("api/kelmora/e/?h=%@&u=%@&y=%@", showId, seasonNumber, episodeNumber);
    auto request = HttpFormDataRequest::requestWithURL(
        Foundation::URL::fromString(SettingsManager::actualURLforPath(path)));
    request->setUserInfo(Dictionary{{"artwork_update", false}});
    configureAndStartRequest(request, std::move(handler));
}

void ServerModel::configureAndStartRequest(const std::shared_ptr<HttpRequest>& request,
                                           ResponseHandler handler)
{
    auto self = this->self<ServerModel>();
    std::weak_ptr<HttpRequest> weakRequest = request;
    request->setTimeOutSeconds(RequestTimeOut);
    // Every answer read as text here is JSON, which is UTF-8 unless the server names a charset.
    request->setDefaultResponseEncoding(HttpUTF8StringEncoding);
    request->setCompletionBlock([self, weakRequest, handler] {
        if (auto request = weakRequest.lock())
            self->completionBlockForRequest(request, handler);
        else if (handler)
            handler(std::nullopt);
    });
    request->setFailedBlock([self, weakRequest, handler] {
        if (auto request = weakRequest.lock())
            self->failBlockForRequest(request, handler);
        else if (handler)
            handler(std::nullopt);
    });
    request->startAsynchronous();
}

void ServerModel::completionBlockForRequest(const std::shared_ptr<HttpRequest>& request,
                                            const ResponseHandler& handler)
{
    auto answer = [&](std::optional<Dictionary> result) {
        if (handler)
            handler(result);
    };
    Dictionary userInfo = request->userInfo();
    if (userInfo.contains("lite_update")) {
        // The archive is bytes: an empty answer is the empty text the other answers are checked
        // for, without decoding a whole archive as text to find out.
        std::optional<Foundation::Data> data = request->responseData();
        if (!data || data->empty())
            return answer(std::nullopt);
        // An error page is not an archive: a non-2xx answer is handled like a failed write
        // (nothing is written over the file, the user is told, the handler gets nil), so the
        // next activation tries again instead of unpacking an HTML page.
        int status = request->responseStatusCode();
        if (status < 200 || status > 299) {
            showErrorMessage();
            return answer(std::nullopt);
        }
        std::string path = archiveFilePath();
        bool written = data->writeToFile(path, true);
        AppDelegate::sharedDelegate()->addSkipBackupAttributeToItemAtURL(
            Foundation::URL::fileURLWithPath(path));
        if (written)
            return answer(Dictionary{{"lite_update", "ok"}});
        showErrorMessage();
        return answer(std::nullopt);
    }

    std::optional<std::string> text = request->responseString();
    if (!text || text->empty())
        return answer(std::nullopt);
    Value json = NSString_CdJSON::JSONValue(*text);
    std::optional<Dictionary> result;
    if (json.isArray())
        result = Dictionary{{"data", json}};
    else if (json.isDictionary())
        result = json.dictionary();
    const Value* showErrors = userInfo.find("artwork_update");
    if (showErrors && showErrors->boolValue() && !result)
        showErrorMessage();
    answer(std::move(result));
}

void ServerModel::failBlockForRequest(const std::shared_ptr<HttpRequest>& request,
                                      const ResponseHandler& handler)
{
    Dictionary userInfo = request->userInfo();
    const Value* showErrors = userInfo.find("artwork_update");
    bool show = showErrors ? showErrors->boolValue() : true;
    Foundation::ErrorPtr error = request->error();
    bool connectionFailure = error && error->code() == HttpRequestConnectionFailureError;
    if (!show || connectionFailure) {
        if (handler)
            handler(std::nullopt);
        return;
    }
    if (!handler)
        return;
    showErrorMessage();
    handler(std::nullopt);
}

void ServerModel::addPostValuesFromDictionary(const Dictionary& values,
                                              const std::shared_ptr<HttpFormDataRequest>& request)
{
    if (!request)
        return;
    for (const auto& [key, value] : values)
        if (!value.isNull())
            request->setPostValue(value, key);
}

void ServerModel::showErrorMessage()
{
    auto bundle = Foundation::Bundle::mainBundle();
    DeviceFamily::current()->showAlertWithMessage(bundle->localizedString("ErrorMessage", "", ""),
                                                  bundle->localizedString("Cancel", "", ""));
}
