#include "sdk/hvx/requests/detail/HVXURLConnection.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/system/Crypto.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/detail/HVXMNSURLConnectionFactory.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

namespace {

// The process's memory cache; touched on the main thread only.
std::map<std::string, std::shared_ptr<HVXCachedURLResponse>>& memoryCache()
{
    static Foundation::NoDestructor<std::map<std::string, std::shared_ptr<HVXCachedURLResponse>>> cache;
    static bool registered = [] {
        HVXCachedURLResponse::registerDecoder();
        return true;
    }();
    (void)registered;
    return cache.get();
}

} // namespace

// The platform connection's delegate: holds the SDK connection weakly and speaks only for the
// load it was made for.
class HVXURLConnection::Load : public Foundation::URLConnectionDelegate {
public:
    explicit Load(std::weak_ptr<HVXURLConnection> owner) : m_owner(std::move(owner)) {}

    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr&,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override
    {
        auto owner = current();
        return owner ? owner->willSendRequest(request, redirectResponse) : nullptr;
    }
    void didReceiveResponse(const Foundation::URLConnectionPtr&,
                            const Foundation::URLResponsePtr& response) override
    {
        if (auto owner = current())
            owner->didReceiveResponse(response);
    }
    void didReceiveData(const Foundation::URLConnectionPtr&, const Foundation::Data& data) override
    {
        if (auto owner = current())
            owner->didReceiveData(data);
    }
    Foundation::CachedURLResponsePtr willCacheResponse(const Foundation::URLConnectionPtr&,
                                                       const Foundation::CachedURLResponsePtr&) override
    {
        // Ad answers are kept, when at all, in the SDK's own memory cache.
        return nullptr;
    }
    void didFinishLoading(const Foundation::URLConnectionPtr&) override
    {
        if (auto owner = current())
            owner->didFinishLoading();
    }
    void didFailWithError(const Foundation::URLConnectionPtr&, const Foundation::ErrorPtr& error) override
    {
        if (auto owner = current())
            owner->didFail(error);
    }

private:
    std::shared_ptr<HVXURLConnection> current() const
    {
        auto owner = m_owner.lock();
        return owner && owner->m_load.get() == this ? owner : nullptr;
    }

    std::weak_ptr<HVXURLConnection> m_owner;
};

HVXURLConnection::HVXURLConnection() = default;

HVXURLConnection::~HVXURLConnection()
{
    if (m_connection)
        m_connection->cancel();
}

bool HVXURLConnection::startWithURL(const Foundation::URL& url, const std::optional<Foundation::Data>& body,
                                    const std::optional<std::string>& type,
                                    const std::weak_ptr<HVXURLConnectionDelegate>& delegate,
                                    Foundation::ErrorPtr* error)
{
    if (m_isInProgress) {
        if (error)
            *error = HVXRequestError::errorWithCode(
                2, nullptr, 0,
                "Ignoring -- Currently loading " +
                    (m_sourceURL ? m_sourceURL->absoluteString() : std::string()));
        return false;
    }
    m_delegate = delegate;
    m_sourceURL = url;
    m_destinationURL = url;
    if (m_allowCache) {
        if (auto entry = cachedResponseForURL(url)) {
            serveFromCache(entry);
            return true;
        }
    }
    Foundation::URLRequestPtr request = requestForURL(url, body, type);
    auto load = std::make_shared<Load>(weakSelf<HVXURLConnection>());
    Foundation::URLConnectionPtr connection =
        HVXMNSURLConnectionFactory::sharedFactory()->newConnectionWithRequest(request, load, false);
    if (!connection) {
        if (auto target = m_delegate.lock())
            target->connectionLoadDidFail(*this, nullptr, -1);
        return true;
    }
    m_receivedData = Foundation::Data();
    m_load = std::move(load);
    m_connection = connection;
    connection->scheduleInRunLoop(Foundation::RunLoop::current(), Foundation::DefaultRunLoopMode);
    connection->start();
    m_isInProgress = true;
    return true;
}

Foundation::URLRequestPtr HVXURLConnection::requestForURL(const Foundation::URL& url,
                                                          const std::optional<Foundation::Data>& body,
                                                          const std::optional<std::string>& type) const
{
    auto request = Foundation::MutableURLRequest::create(url);
    request->setBodyLimit(BodyLimit);
    request->setTotalTimeLimit(TotalTimeLimit);
    std::string userAgent = HVXNetworkUtilities::userAgentString().value_or("");
    if (!userAgent.empty())
        request->setValue(userAgent, "User-Agent");
    if (body && type) {
        request->setHTTPMethod("POST");
        request->setHTTPBody(*body);
        request->setValue(std::to_string(body->length()), "Content-Length");
        request->setValue(*type, "Content-Type");
    }
    return request;
}

void HVXURLConnection::stop()
{
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
    m_load.reset();
    m_sourceURL.reset();
    m_destinationURL.reset();
    m_response.reset();
    m_receivedData = Foundation::Data();
    m_isInProgress = false;
}

void HVXURLConnection::cancel()
{
    m_delegate.reset();
    stop();
}

std::string HVXURLConnection::cacheKeyForURL(const Foundation::URL& url)
{
    std::string text = url.absoluteString();
    if (std::optional<std::string> slot = HVXNetworkUtilities::parameterValueForKey("slotname", url))
        text = url.host().value_or("") + url.path() + *slot;
    return System::Crypto::md5(text).hexString();
}

std::shared_ptr<HVXCachedURLResponse> HVXURLConnection::cachedResponseForURL(const Foundation::URL& url)
{
    auto& cache = memoryCache();
    auto found = cache.find(cacheKeyForURL(url));
    if (found == cache.end())
        return nullptr;
    if (found->second->expireDate().timeIntervalSinceNow() <= 0) {
        cache.erase(found);
        return nullptr;
    }
    return found->second;
}

void HVXURLConnection::clearCache()
{
    memoryCache().clear();
}

size_t HVXURLConnection::cacheCount()
{
    return memoryCache().size();
}

bool HVXURLConnection::serveFromCache(const std::shared_ptr<HVXCachedURLResponse>& entry)
{
    auto keep = self<HVXURLConnection>();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return true;
    delegate->connectionLoadDidReceiveCachedResponse(*this, entry->response());
    delegate->connectionLoadDidFinish(*this, entry->data().toString(), entry->destinationURL());
    return true;
}

void HVXURLConnection::storeInCache()
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(m_response);
    if (!http || !m_sourceURL)
        return;
    std::optional<Foundation::Date> expires =
        HVXNetworkUtilities::expirationDateFromHeaders(http->allHeaderFields());
    if (!expires || expires->timeIntervalSinceNow() <= 0)
        return;
    auto& cache = memoryCache();
    if (cache.size() > MemoryCacheLimit)
        cache.clear();
    cache[cacheKeyForURL(*m_sourceURL)] =
        std::make_shared<HVXCachedURLResponse>(m_response, m_receivedData, *expires, m_destinationURL);
}

std::optional<std::string> HVXURLConnection::bodyText() const
{
    std::string bytes = m_receivedData.toString();
    if (Foundation::isValidUTF8(bytes))
        return bytes;
    if (m_response && m_response->textEncodingName())
        return Foundation::decodeCharset(bytes, *m_response->textEncodingName());
    return std::nullopt;
}

int HVXURLConnection::lastStatus() const
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(m_response);
    return http ? http->statusCode() : -1;
}

Foundation::URLRequestPtr
HVXURLConnection::willSendRequest(const Foundation::URLRequestPtr& request,
                                  const Foundation::URLResponsePtr& redirectResponse)
{
    if (!redirectResponse)
        return request;
    auto keep = self<HVXURLConnection>();
    Foundation::ErrorPtr refusal;
    if (auto delegate = m_delegate.lock(); delegate && request->url())
        refusal = delegate->connectionShouldRedirectToURL(*this, *request->url());
    if (refusal) {
        auto delegate = m_delegate.lock();
        stop();
        if (delegate)
            delegate->connectionLoadDidFail(*this, refusal, -1);
        return nullptr;
    }
    m_destinationURL = request->url();
    if (auto delegate = m_delegate.lock())
        delegate->connectionLoadDidReceiveRedirectResponse(*this, redirectResponse);
    return request;
}

void HVXURLConnection::didReceiveResponse(const Foundation::URLResponsePtr& response)
{
    auto keep = self<HVXURLConnection>();
    m_response = response;
    m_receivedData = Foundation::Data();
    auto delegate = m_delegate.lock();
    if (!delegate || !delegate->connectionLoadShouldUseCachedResponse(*this, response))
        return;
    m_allowCache = true;
    if (!m_sourceURL)
        return;
    if (auto entry = cachedResponseForURL(*m_sourceURL)) {
        auto held = m_delegate;
        stop();
        m_delegate = held;
        serveFromCache(entry);
    }
}

void HVXURLConnection::didReceiveData(const Foundation::Data& data)
{
    m_receivedData.append(data);
}

void HVXURLConnection::didFinishLoading()
{
    auto keep = self<HVXURLConnection>();
    int status = lastStatus();
    std::optional<std::string> text = bodyText();
    std::optional<Foundation::URL> destination = m_destinationURL;
    auto delegate = m_delegate.lock();
    // A complete answer with an error status is no ad, and neither is a body of no known charset.
    if (status >= 400 || !text) {
        stop();
        if (delegate)
            delegate->connectionLoadDidFail(
                *this, status >= 400 ? nullptr : Foundation::Error::create(Foundation::CocoaErrorDomain, 261),
                status);
        return;
    }
    if (m_allowCache)
        storeInCache();
    stop();
    if (delegate)
        delegate->connectionLoadDidFinish(*this, *text, destination);
}

void HVXURLConnection::didFail(const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXURLConnection>();
    int status = lastStatus();
    auto delegate = m_delegate.lock();
    stop();
    if (delegate)
        delegate->connectionLoadDidFail(*this, error, status);
}
