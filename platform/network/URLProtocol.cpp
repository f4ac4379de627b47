#include "platform/network/URLProtocol.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/network/detail/HTTPURLProtocol.h"

#include <algorithm>
#include <mutex>

namespace Foundation {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<URLProtocolClassPtr> classes; // newest first
};

Registry& registry()
{
    static Foundation::NoDestructor<Registry> s_registry;
    return *s_registry;
}

std::string withoutFragment(const std::optional<URL>& url)
{
    if (!url)
        return {};
    std::string text = url->absoluteString();
    if (auto hash = text.find('#'); hash != std::string::npos)
        text.resize(hash);
    return text;
}

} // namespace

URLProtocol::URLProtocol(URLRequestPtr request, CachedURLResponsePtr cachedResponse,
                         std::shared_ptr<URLProtocolClient> client)
    : m_request(std::move(request)), m_cachedResponse(std::move(cachedResponse)), m_client(std::move(client))
{
}

bool URLProtocol::registerClass(const URLProtocolClassPtr& protocolClass)
{
    if (!protocolClass)
        return false;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.classes, protocolClass);
    r.classes.insert(r.classes.begin(), protocolClass);
    return true;
}

void URLProtocol::unregisterClass(const URLProtocolClassPtr& protocolClass)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.classes, protocolClass);
}

std::vector<URLProtocolClassPtr> URLProtocol::protocolClasses()
{
    std::vector<URLProtocolClassPtr> classes;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        classes = r.classes;
    }
    classes.push_back(HTTPURLProtocol::protocolClass());
    return classes;
}

URLProtocolClassPtr URLProtocol::classForRequest(const URLRequestPtr& request)
{
    if (!request)
        return nullptr;
    // Asked outside the registry's lock: a class may look at other registrations or load
    // something itself while it decides.
    for (const auto& protocolClass : protocolClasses())
        if (protocolClass->canInitWithRequest(request))
            return protocolClass;
    return nullptr;
}

Value URLProtocol::propertyForKey(std::string_view key, const URLRequest& request)
{
    return request.property(key);
}

void URLProtocol::setProperty(const Value& value, std::string_view key, MutableURLRequest& request)
{
    request.modify([&](URLRequest::Fields& f) {
        if (value.isNull())
            f.properties.remove(key);
        else
            f.properties.set(std::string(key), value);
    });
}

void URLProtocol::removePropertyForKey(std::string_view key, MutableURLRequest& request)
{
    request.modify([&](URLRequest::Fields& f) { f.properties.remove(key); });
}

bool URLProtocol::requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b)
{
    return withoutFragment(a.url()) == withoutFragment(b.url()) && a.httpMethod() == b.httpMethod();
}

} // namespace Foundation
