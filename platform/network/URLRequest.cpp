#include "platform/network/URLRequest.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/network/MutableURLRequest.h"

#include <algorithm>

namespace Foundation {

std::shared_ptr<URLRequest>
URLRequest::requestWithURL(std::optional<URL> url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
{
    return std::make_shared<URLRequest>(std::move(url), cachePolicy, timeoutInterval);
}

URLRequest::URLRequest(std::optional<URL> url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
{
    m_fields.url = std::move(url);
    m_fields.cachePolicy = cachePolicy;
    m_fields.timeoutInterval = timeoutInterval;
}

std::shared_ptr<URLRequest> URLRequest::copy() const
{
    auto request = std::make_shared<URLRequest>(std::nullopt, URLRequestCachePolicy::UseProtocolCachePolicy,
                                                DefaultTimeoutInterval);
    request->setFields(fields());
    return request;
}

std::shared_ptr<MutableURLRequest> URLRequest::mutableCopy() const
{
    auto request = std::make_shared<MutableURLRequest>(
        std::nullopt, URLRequestCachePolicy::UseProtocolCachePolicy, DefaultTimeoutInterval);
    request->setFields(fields());
    return request;
}

URLRequest::Fields URLRequest::fields() const
{
    std::lock_guard lock(m_mutex);
    return m_fields;
}

void URLRequest::setFields(Fields fields)
{
    std::lock_guard lock(m_mutex);
    m_fields = std::move(fields);
}

std::optional<URL> URLRequest::url() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.url;
}

URLRequestCachePolicy URLRequest::cachePolicy() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.cachePolicy;
}

double URLRequest::timeoutInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.timeoutInterval;
}

std::optional<URL> URLRequest::mainDocumentURL() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.mainDocumentURL;
}

URLRequestNetworkServiceType URLRequest::networkServiceType() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.networkServiceType;
}

std::string URLRequest::httpMethod() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.method;
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(std::string_view field) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [name, value] : m_fields.headers)
        if (asciiCaseInsensitiveEqual(name, field))
            return value;
    return std::nullopt;
}

Dictionary URLRequest::allHTTPHeaderFields() const
{
    std::lock_guard lock(m_mutex);
    Dictionary out;
    for (const auto& [name, value] : m_fields.headers)
        out.set(name, Value(value));
    return out;
}

std::vector<std::pair<std::string, std::string>> URLRequest::headerFields() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.headers;
}

std::optional<Data> URLRequest::httpBody() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.body;
}

std::shared_ptr<InputStream> URLRequest::httpBodyStream() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.bodyStream;
}

bool URLRequest::httpShouldHandleCookies() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.shouldHandleCookies;
}

std::optional<uint64_t> URLRequest::bodyLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.bodyLimit;
}

std::optional<std::chrono::milliseconds> URLRequest::totalTimeLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_fields.totalTimeLimit;
}

Value URLRequest::property(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    return m_fields.properties[key];
}

std::string URLRequest::description() const
{
    auto target = url();
    return format("<%s: %p> { URL: %s }", className(), static_cast<const void*>(this),
                  target ? target->absoluteString().c_str() : "(null)");
}

} // namespace Foundation
