// A request of the URL-loading system: the URL, the HTTP method (default "GET"), header
// fields (names compared without regard to case; the first spelling of a name is kept), a
// body given as data or as a stream, the time-out (seconds without any activity, default
// 60), the cache policy, whether cookies are sent and stored (default yes), the main
// document's URL (for the cookie policy), and properties that URL protocols attach
// (URLProtocol::setProperty / propertyForKey).
//
// Two bounds of our own that every load of outside answers sets (none by default): the body
// limit, the most bytes the answer's body may have, and the total time limit, the longest the
// whole load may take from its start to the end of the answer, across redirects, however
// steadily the server keeps it alive. A URL connection reads them from the request it was
// made with; past either the load fails (-1103 or -1001) and nothing of the body is kept.
//
// As on the platform, a plain URLRequest cannot be changed: changes go through a
// MutableURLRequest (made with MutableURLRequest::create or mutableCopy()). copy() answers
// an unchangeable request with the same content; code that treats mutable requests
// differently tests isMutable() or casts to MutableURLRequest. Copies share the values of
// their properties (the objects they refer to), not the property table itself.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Foundation {

class MutableURLRequest;
class URLProtocol;

enum class URLRequestCachePolicy : int {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
    ReloadIgnoringLocalAndRemoteCacheData = 4,
    ReloadRevalidatingCacheData = 5,
};

enum class URLRequestNetworkServiceType : int { Default = 0, VoIP = 1, Video = 2, Background = 3, Voice = 4 };

class URLRequest : public Named<URLRequest, "NSURLRequest"> {
public:
    static constexpr double DefaultTimeoutInterval = 60.0;

    static std::shared_ptr<URLRequest>
    requestWithURL(std::optional<URL> url,
                   URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                   double timeoutInterval = DefaultTimeoutInterval);

    URLRequest(std::optional<URL> url, URLRequestCachePolicy cachePolicy, double timeoutInterval);

    virtual bool isMutable() const { return false; }
    // An unchangeable request with this one's content.
    std::shared_ptr<URLRequest> copy() const;
    std::shared_ptr<MutableURLRequest> mutableCopy() const;

    std::optional<URL> url() const;
    URLRequestCachePolicy cachePolicy() const;
    double timeoutInterval() const;
    std::optional<URL> mainDocumentURL() const;
    URLRequestNetworkServiceType networkServiceType() const;
    std::string httpMethod() const;
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    Dictionary allHTTPHeaderFields() const;
    // The fields in the order they were first set.
    std::vector<std::pair<std::string, std::string>> headerFields() const;
    std::optional<Data> httpBody() const;
    std::shared_ptr<InputStream> httpBodyStream() const;
    bool httpShouldHandleCookies() const;
    std::optional<uint64_t> bodyLimit() const;
    std::optional<std::chrono::milliseconds> totalTimeLimit() const;

    // "<NSURLRequest: 0x...> { URL: http://... }"
    std::string description() const override;

protected:
    friend class URLProtocol;

    struct Fields {
        std::optional<URL> url;
        URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
        double timeoutInterval = DefaultTimeoutInterval;
        std::optional<URL> mainDocumentURL;
        URLRequestNetworkServiceType networkServiceType = URLRequestNetworkServiceType::Default;
        std::string method = "GET";
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<Data> body;
        std::shared_ptr<InputStream> bodyStream;
        bool shouldHandleCookies = true;
        std::optional<uint64_t> bodyLimit;
        std::optional<std::chrono::milliseconds> totalTimeLimit;
        Dictionary properties;
    };

    Fields fields() const;
    void setFields(Fields fields);
    template <class F> void modify(F&& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_fields);
    }

    Value property(std::string_view key) const;

private:
    mutable std::mutex m_mutex;
    Fields m_fields;
};

using URLRequestPtr = std::shared_ptr<URLRequest>;

} // namespace Foundation
