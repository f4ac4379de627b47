#include "platform/network/MutableURLRequest.h"

#include "platform/foundation/String.h"

#include <algorithm>

namespace Foundation {

std::shared_ptr<MutableURLRequest>
MutableURLRequest::create(std::optional<URL> url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
{
    return std::make_shared<MutableURLRequest>(std::move(url), cachePolicy, timeoutInterval);
}

MutableURLRequest::MutableURLRequest(std::optional<URL> url, URLRequestCachePolicy cachePolicy,
                                     double timeoutInterval)
    : Named(std::move(url), cachePolicy, timeoutInterval)
{
}

void MutableURLRequest::setURL(std::optional<URL> url)
{
    modify([&](Fields& f) { f.url = std::move(url); });
}

void MutableURLRequest::setCachePolicy(URLRequestCachePolicy policy)
{
    modify([&](Fields& f) { f.cachePolicy = policy; });
}

void MutableURLRequest::setTimeoutInterval(double seconds)
{
    modify([&](Fields& f) { f.timeoutInterval = seconds; });
}

void MutableURLRequest::setMainDocumentURL(std::optional<URL> url)
{
    modify([&](Fields& f) { f.mainDocumentURL = std::move(url); });
}

void MutableURLRequest::setNetworkServiceType(URLRequestNetworkServiceType type)
{
    modify([&](Fields& f) { f.networkServiceType = type; });
}

void MutableURLRequest::setHTTPMethod(std::string method)
{
    modify([&](Fields& f) { f.method = std::move(method); });
}

void MutableURLRequest::setValue(std::optional<std::string> value, std::string_view field)
{
    modify([&](Fields& f) {
        auto it = std::find_if(f.headers.begin(), f.headers.end(), [&](const auto& entry) {
            return asciiCaseInsensitiveEqual(entry.first, field);
        });
        if (!value) {
            if (it != f.headers.end())
                f.headers.erase(it);
        } else if (it != f.headers.end()) {
            it->second = std::move(*value);
        } else {
            f.headers.emplace_back(std::string(field), std::move(*value));
        }
    });
}

void MutableURLRequest::addValue(std::string_view value, std::string_view field)
{
    modify([&](Fields& f) {
        auto it = std::find_if(f.headers.begin(), f.headers.end(), [&](const auto& entry) {
            return asciiCaseInsensitiveEqual(entry.first, field);
        });
        if (it == f.headers.end())
            f.headers.emplace_back(std::string(field), std::string(value));
        else
            it->second.append(",").append(value);
    });
}

void MutableURLRequest::setAllHTTPHeaderFields(const Dictionary& fields)
{
    modify([&](Fields& f) {
        f.headers.clear();
        for (const auto& field : fields) {
            const std::string& name = field.first;
            const Value& value = field.second;
            if (!value.isString())
                continue;
            auto it = std::find_if(f.headers.begin(), f.headers.end(), [&](const auto& entry) {
                return asciiCaseInsensitiveEqual(entry.first, name);
            });
            if (it != f.headers.end())
                it->second = value.string();
            else
                f.headers.emplace_back(name, value.string());
        }
    });
}

void MutableURLRequest::setHTTPBody(std::optional<Data> body)
{
    modify([&](Fields& f) {
        f.body = std::move(body);
        f.bodyStream.reset();
    });
}

void MutableURLRequest::setHTTPBodyStream(std::shared_ptr<InputStream> stream)
{
    modify([&](Fields& f) {
        f.bodyStream = std::move(stream);
        f.body.reset();
    });
}

void MutableURLRequest::setHTTPShouldHandleCookies(bool handle)
{
    modify([&](Fields& f) { f.shouldHandleCookies = handle; });
}

void MutableURLRequest::setBodyLimit(std::optional<uint64_t> bytes)
{
    modify([&](Fields& f) { f.bodyLimit = bytes; });
}

void MutableURLRequest::setTotalTimeLimit(std::optional<std::chrono::milliseconds> limit)
{
    modify([&](Fields& f) { f.totalTimeLimit = limit; });
}

} // namespace Foundation
