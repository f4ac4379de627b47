// A way of loading URL requests that code can put in front of the system's own: a subclass
// says (through its class, see URLProtocolClass) which requests it takes and loads them
// itself, reporting to its client (URLProtocolClient) as if it were the network. Classes
// are registered for the whole process; for every request the URL connection asks the
// registered classes, the most recently registered first, and then the built-in HTTP
// loader; the first that takes the request loads it. A protocol that re-issues a request
// through an inner connection marks it (a header or a request property) so that its class
// declines it the second time round.
//
// A protocol object is made for one load and used on the thread of the connection that
// made it: startLoading begins the load, stopLoading ends it early or after the end. Its
// request is the one the connection was asked to load (properties included), not the
// canonical form, which only keys the URL cache.
//
// Request properties are values that protocols attach to requests under their own keys;
// they travel with copies of the request and never go over the network.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/network/CachedURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLProtocolClass.h"
#include "platform/network/URLProtocolClient.h"
#include "platform/network/URLRequest.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Foundation {

class URLProtocol : public Named<URLProtocol, "NSURLProtocol"> {
public:
    URLProtocol(URLRequestPtr request, CachedURLResponsePtr cachedResponse,
                std::shared_ptr<URLProtocolClient> client);

    // Registration: the class is asked first from now on (a class registered again moves to
    // the front). Always succeeds.
    static bool registerClass(const URLProtocolClassPtr& protocolClass);
    static void unregisterClass(const URLProtocolClassPtr& protocolClass);
    // The class object of a subclass (one per type; `name` names it the first time).
    template <class T> static URLProtocolClassPtr classOf(std::string_view name = {})
    {
        static const URLProtocolClassPtr s_class = std::make_shared<URLProtocolClassOf<T>>(
            name.empty() ? std::string(typeid(T).name()) : std::string(name));
        return s_class;
    }
    // The registered classes, newest first, followed by the built-in HTTP loader's.
    static std::vector<URLProtocolClassPtr> protocolClasses();
    // The first of protocolClasses() that takes the request; none when nobody does.
    static URLProtocolClassPtr classForRequest(const URLRequestPtr& request);

    static Value propertyForKey(std::string_view key, const URLRequest& request);
    static void setProperty(const Value& value, std::string_view key, MutableURLRequest& request);
    static void removePropertyForKey(std::string_view key, MutableURLRequest& request);

    // The class side's defaults, which a subclass hides with its own.
    static bool canInitWithRequest(const URLRequestPtr&) { return false; }
    static URLRequestPtr canonicalRequestForRequest(const URLRequestPtr& request) { return request; }
    // Same URL (the fragment aside) and the same method.
    static bool requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b);

    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;

    const URLRequestPtr& request() const { return m_request; }
    const CachedURLResponsePtr& cachedResponse() const { return m_cachedResponse; }
    const std::shared_ptr<URLProtocolClient>& client() const { return m_client; }

private:
    const URLRequestPtr m_request;
    const CachedURLResponsePtr m_cachedResponse;
    const std::shared_ptr<URLProtocolClient> m_client;
};

using URLProtocolPtr = std::shared_ptr<URLProtocol>;

} // namespace Foundation
