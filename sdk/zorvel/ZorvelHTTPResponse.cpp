#include "sdk/zorvel/ZorvelHTTPResponse.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* SavedResponsePrefix = "zorvelResponse";

// Every answered upload saves one reply in debug mode; nothing else deletes them. The newest few
// are what a developer looks at (a flush answers a handful of blocks, each reply a few KB), so the
// folder keeps those and drops the older ones.
constexpr size_t SavedResponsesKept = 10;

// Removes the oldest saved replies in the folder beyond the newest SavedResponsesKept; a reply is
// dated by the seconds in its name.
void dropOldSavedResponses(const std::string& folder)
{
    auto& files = Foundation::FileManager::defaultManager();
    auto names = files.contentsOfDirectoryAtPath(folder);
    if (!names)
        return;
    std::vector<std::pair<long long, std::string>> saved;
    const std::string prefix = SavedResponsePrefix;
    for (const auto& name : *names) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        long long seconds = std::strtoll(digits, &end, 10);
        if (end == digits || *end != 0)
            continue;
        saved.emplace_back(seconds, name);
    }
    if (saved.size() <= SavedResponsesKept)
        return;
    std::sort(saved.begin(), saved.end());
    for (size_t i = 0; i + SavedResponsesKept < saved.size(); ++i)
        files.removeItemAtPath(folder + "/" + saved[i].second);
}

} // namespace

ZorvelHTTPResponse::ZorvelHTTPResponse(const Foundation::URLResponsePtr& response,
                                       std::optional<Foundation::Data> body, Foundation::ErrorPtr error)
    : m_error(std::move(error))
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http)
        return;
    m_body = std::move(body);
    m_statusCode = http->statusCode();
    m_headers = lowerCased(http->allHeaderFields());
}

ZorvelHTTPResponse::ZorvelHTTPResponse(std::optional<Foundation::Data> body, int32_t statusCode,
                                       std::optional<Foundation::Dictionary> headers,
                                       Foundation::ErrorPtr error)
    : m_body(std::move(body)), m_statusCode(statusCode), m_error(std::move(error))
{
    if (headers)
        m_headers = lowerCased(*headers);
}

Foundation::Dictionary ZorvelHTTPResponse::lowerCased(const Foundation::Dictionary& headers)
{
    Foundation::Dictionary lowered;
    for (const auto& [name, value] : headers)
        lowered.set(Foundation::lowercase(name), value);
    return lowered;
}

bool ZorvelHTTPResponse::isSuccess() const
{
    return m_statusCode >= 200 && m_statusCode <= 399;
}

std::string ZorvelHTTPResponse::description() const
{
    Foundation::Value error =
        m_error ? Foundation::Value(m_error->localizedDescription()) : Foundation::Value();
    Foundation::Value body = m_body ? Foundation::Value(m_body->toString()) : Foundation::Value();
    return Foundation::format("status:%d error:%@ body:%@", m_statusCode, error, body);
}

std::string ZorvelHTTPResponse::savedResponsesFolder()
{
    std::string folder;
    if (ZorvelUtil::getSystemVersionAsAnInteger() < 50100) {
        folder = Foundation::Sandbox::cachesDirectory();
    } else {
        folder = Foundation::Sandbox::applicationSupportDirectory() + "/ZorvelFiles";
        Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true);
        ZorvelUtil::addSkipBackupAttributeToItemAtURL(folder);
    }
    return folder;
}

std::string ZorvelHTTPResponse::filePath(int32_t seconds)
{
    return Foundation::format("%@/zorvelResponse%d", savedResponsesFolder(), seconds);
}

bool ZorvelHTTPResponse::saveToDisk() const
{
    std::string path = filePath(int32_t(std::trunc(Foundation::Clock::now())));
    Foundation::Dictionary plist{{"statusCode", m_statusCode},
                                 {"body", m_body.value_or(Foundation::Data())},
                                 {"headers", m_headers.value_or(Foundation::Dictionary())}};
    auto data = Foundation::PropertyList::toData(Foundation::Value(std::move(plist)));
    if (!data || !data->writeToFile(path, true))
        return false;
    ZorvelUtil::addSkipBackupAttributeToItemAtURL(path);
    dropOldSavedResponses(savedResponsesFolder());
    return true;
}

std::shared_ptr<ZorvelHTTPResponse> ZorvelHTTPResponse::readFromURL(const std::string& url)
{
    std::string path = url;
    if (auto parsed = Foundation::URL::fromString(url); parsed && parsed->isFileURL())
        path = parsed->path();
    auto plist = Foundation::PropertyList::fromFile(path);
    if (!plist || !plist->isDictionary())
        return std::make_shared<ZorvelHTTPResponse>(std::nullopt, 0, std::nullopt, nullptr);
    const Foundation::Value& body = (*plist)["body"];
    const Foundation::Value& headers = (*plist)["headers"];
    return std::make_shared<ZorvelHTTPResponse>(
        body.isData() ? std::optional(body.data()) : std::nullopt, (*plist)["statusCode"].intValue(),
        headers.isDictionary() ? std::optional(headers.dictionary()) : std::nullopt, nullptr);
}
