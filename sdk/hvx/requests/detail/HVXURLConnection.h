// One HTTP GET or POST of the ad SDK with a delegate of its own: the SDK's User-Agent on every
// request, redirects followed (each offered to the delegate), and a memory cache shared by the
// whole process (at most 25 answers) that a delegate may allow per response. The body reaches
// the delegate as text: UTF-8, else the response's own charset; a body that is neither, and a
// final status of 400 or more, is a failed load (with the status), never a finished one.
//
// Cache keys: the MD5 of the URL's text, but for a URL whose query has "slotname" the MD5 of
// host + path + that slot name, so the ad URLs of one slot share one entry whatever their other
// parameters. An answer is kept only when its caching headers give a future expiry ("no-store"
// never).
//
// Every load is bounded (BodyLimit, TotalTimeLimit): past either it fails like any transport
// failure, with the platform's error (-1103 or -1001) and the last status, and nothing of the
// body is kept, in the memory cache neither.
//
//     connection->startWithURL(url, delegate, &error);
//
// Main-thread object; its loads run on the run loop of the thread that starts them.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "sdk/hvx/requests/detail/HVXCachedURLResponse.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class HVXURLConnection;

class HVXURLConnectionDelegate {
public:
    virtual ~HVXURLConnectionDelegate() = default;
    // Asked on each redirect: null lets it go on; anything else stops the load, which fails
    // with it.
    virtual Foundation::ErrorPtr connectionShouldRedirectToURL(HVXURLConnection& connection,
                                                               const Foundation::URL& url)
    {
        return nullptr;
    }
    virtual void connectionLoadDidReceiveRedirectResponse(HVXURLConnection& connection,
                                                          const Foundation::URLResponsePtr& response)
    {
    }
    // A response arrived: whether the memory cache may serve (and keep) answers for this
    // connection.
    virtual bool connectionLoadShouldUseCachedResponse(HVXURLConnection& connection,
                                                       const Foundation::URLResponsePtr& response)
    {
        return false;
    }
    virtual void connectionLoadDidReceiveCachedResponse(HVXURLConnection& connection,
                                                        const Foundation::URLResponsePtr& response)
    {
    }
    virtual void connectionLoadDidFinish(HVXURLConnection& connection, const std::string& body,
                                         const std::optional<Foundation::URL>& baseURL)
    {
    }
    // The status is that of the last HTTP response, or -1.
    virtual void connectionLoadDidFail(HVXURLConnection& connection, const Foundation::ErrorPtr& error,
                                       int httpStatusCode)
    {
    }
};

class HVXURLConnection : public Foundation::Named<HVXURLConnection, "HVXURLConnection"> {
public:
    static constexpr size_t MemoryCacheLimit = 25;
    // What an ad server answers here (a creative's HTML, an activation overlay, a mediation
    // configuration) is a few kilobytes: the demo's largest is under 1 KB, and a creative's
    // pictures and scripts come by loads of their own. A megabyte leaves room for any honest
    // answer and keeps 25 cached ones within 25 MB.
    static constexpr uint64_t BodyLimit = 1 << 20;
    // A fetch over any working network ends within seconds; after 30 the ad would come too
    // late for the place it was asked for.
    static constexpr std::chrono::seconds TotalTimeLimit{30};

    HVXURLConnection();
    ~HVXURLConnection() override;

    // startWithURL:withData:andType:forDelegate:error: (a POST when both body and type are
    // given). False, with request-error code 2 "Ignoring -- Currently loading <URL>", while a
    // load runs.
    bool startWithURL(const Foundation::URL& url, const std::optional<Foundation::Data>& body,
                      const std::optional<std::string>& type,
                      const std::weak_ptr<HVXURLConnectionDelegate>& delegate,
                      Foundation::ErrorPtr* error = nullptr);
    bool startWithURL(const Foundation::URL& url, const std::weak_ptr<HVXURLConnectionDelegate>& delegate,
                      Foundation::ErrorPtr* error = nullptr)
    {
        return startWithURL(url, std::nullopt, std::nullopt, delegate, error);
    }
    // Cancels the load; the cache permission and the delegate stay.
    void stop();
    // Forgets the delegate, then stops.
    void cancel();

    bool isInProgress() const { return m_isInProgress; }
    bool allowCache() const { return m_allowCache; }
    const std::optional<Foundation::URL>& sourceURL() const { return m_sourceURL; }
    const std::optional<Foundation::URL>& destinationURL() const { return m_destinationURL; }
    const Foundation::URLResponsePtr& response() const { return m_response; }

    Foundation::URLRequestPtr requestForURL(const Foundation::URL& url,
                                            const std::optional<Foundation::Data>& body,
                                            const std::optional<std::string>& type) const;
    static std::string cacheKeyForURL(const Foundation::URL& url);
    // The entry for the URL while it has not expired (an expired one is removed).
    static std::shared_ptr<HVXCachedURLResponse> cachedResponseForURL(const Foundation::URL& url);
    static void clearCache();
    static size_t cacheCount();

private:
    class Load;
    friend class Load;

    bool serveFromCache(const std::shared_ptr<HVXCachedURLResponse>& entry);
    void storeInCache();
    // The body as text: UTF-8, else the response's charset.
    std::optional<std::string> bodyText() const;
    int lastStatus() const;

    Foundation::URLRequestPtr willSendRequest(const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse);
    void didReceiveResponse(const Foundation::URLResponsePtr& response);
    void didReceiveData(const Foundation::Data& data);
    void didFinishLoading();
    void didFail(const Foundation::ErrorPtr& error);

    bool m_isInProgress = false;
    bool m_allowCache = false;
    std::optional<Foundation::URL> m_sourceURL;
    std::optional<Foundation::URL> m_destinationURL;
    std::weak_ptr<HVXURLConnectionDelegate> m_delegate;
    Foundation::URLConnectionPtr m_connection;
    std::shared_ptr<Load> m_load;
    Foundation::URLResponsePtr m_response;
    Foundation::Data m_receivedData;
};
