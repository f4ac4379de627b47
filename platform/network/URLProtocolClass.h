// A URL protocol class as the URL-loading system sees it: it tells whether it takes a
// request, gives the canonical form of a request (what the URL cache keys on), tells whether
// two requests may share a cached answer, and makes the protocol object that loads a
// request. URLProtocol::classOf<T>() makes one from a URLProtocol subclass T and its static
// canInitWithRequest / canonicalRequestForRequest / requestIsCacheEquivalent (T inherits
// URLProtocol's defaults for the ones it does not declare) and its constructor
// T(request, cachedResponse, client).
#pragma once

#include "platform/network/CachedURLResponse.h"
#include "platform/network/URLRequest.h"

#include <memory>
#include <string>

namespace Foundation {

class URLProtocol;
class URLProtocolClient;

class URLProtocolClass {
public:
    virtual ~URLProtocolClass() = default;

    virtual std::string name() const = 0;
    virtual bool canInitWithRequest(const URLRequestPtr& request) const = 0;
    virtual URLRequestPtr canonicalRequestForRequest(const URLRequestPtr& request) const = 0;
    virtual bool requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b) const = 0;
    virtual std::shared_ptr<URLProtocol> create(const URLRequestPtr& request,
                                                const CachedURLResponsePtr& cachedResponse,
                                                const std::shared_ptr<URLProtocolClient>& client) const = 0;
};

using URLProtocolClassPtr = std::shared_ptr<URLProtocolClass>;

template <class T> class URLProtocolClassOf : public URLProtocolClass {
public:
    explicit URLProtocolClassOf(std::string name) : m_name(std::move(name)) {}

    std::string name() const override { return m_name; }
    bool canInitWithRequest(const URLRequestPtr& request) const override
    {
        return T::canInitWithRequest(request);
    }
    URLRequestPtr canonicalRequestForRequest(const URLRequestPtr& request) const override
    {
        return T::canonicalRequestForRequest(request);
    }
    bool requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b) const override
    {
        return T::requestIsCacheEquivalent(a, b);
    }
    std::shared_ptr<URLProtocol> create(const URLRequestPtr& request,
                                        const CachedURLResponsePtr& cachedResponse,
                                        const std::shared_ptr<URLProtocolClient>& client) const override
    {
        return std::make_shared<T>(request, cachedResponse, client);
    }

private:
    std::string m_name;
};

} // namespace Foundation
