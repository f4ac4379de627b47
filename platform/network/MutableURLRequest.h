// A URL request that can be changed: what code builds before it hands a request to a URL
// connection, and what URL protocols attach properties to. Header fields are set one by
// one (setValue replaces, addValue appends to a present value joined with ","; a null value
// removes the field) or all at once. Setting a body drops a body stream and the other way
// round.
#pragma once

#include "platform/network/URLRequest.h"

namespace Foundation {

class MutableURLRequest : public Named<MutableURLRequest, "NSMutableURLRequest", URLRequest> {
public:
    static std::shared_ptr<MutableURLRequest>
    create(std::optional<URL> url,
           URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
           double timeoutInterval = DefaultTimeoutInterval);

    MutableURLRequest(std::optional<URL> url, URLRequestCachePolicy cachePolicy, double timeoutInterval);

    bool isMutable() const override { return true; }

    void setURL(std::optional<URL> url);
    void setCachePolicy(URLRequestCachePolicy policy);
    void setTimeoutInterval(double seconds);
    void setMainDocumentURL(std::optional<URL> url);
    void setNetworkServiceType(URLRequestNetworkServiceType type);
    void setHTTPMethod(std::string method);
    void setValue(std::optional<std::string> value, std::string_view field);
    void addValue(std::string_view value, std::string_view field);
    void setAllHTTPHeaderFields(const Dictionary& fields);
    void setHTTPBody(std::optional<Data> body);
    void setHTTPBodyStream(std::shared_ptr<InputStream> stream);
    void setHTTPShouldHandleCookies(bool handle);
    // The bounds of an answer (see URLRequest); nothing for none.
    void setBodyLimit(std::optional<uint64_t> bytes);
    void setTotalTimeLimit(std::optional<std::chrono::milliseconds> limit);

private:
    friend class URLRequest;
    friend class URLProtocol;
};

using MutableURLRequestPtr = std::shared_ptr<MutableURLRequest>;

} // namespace Foundation
