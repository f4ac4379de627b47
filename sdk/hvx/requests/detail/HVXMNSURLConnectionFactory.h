// Where the ad SDK gets its URL connections: one shared factory that the core-script download
// (HVXCachedFile), the ad fetch (HVXURLConnection) and the mediation pings ask. A test, or a
// host that wants to see every connection the SDK makes, replaces it with setSharedFactory.
//
//     auto connection = HVXMNSURLConnectionFactory::sharedFactory()->newConnectionWithRequest(
//         request, delegate, false);
//     connection->scheduleInRunLoop(Foundation::RunLoop::current(), Foundation::DefaultRunLoopMode);
//     connection->start();
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/URLConnection.h"

#include <memory>

// What a connection factory answers (the mediation layer's protocol).
class HVXMConnectionFactory {
public:
    virtual ~HVXMConnectionFactory() = default;
    // A connection that has started (connectionWithRequest:delegate:).
    virtual Foundation::URLConnectionPtr
    connectionWithRequest(const Foundation::URLRequestPtr& request,
                          const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate) = 0;
    // A new connection, started at once or not (newConnectionWithRequest:delegate:startImmediately:);
    // null when none could be made.
    virtual Foundation::URLConnectionPtr
    newConnectionWithRequest(const Foundation::URLRequestPtr& request,
                             const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate,
                             bool startImmediately) = 0;
};

class HVXMNSURLConnectionFactory
    : public Foundation::Named<HVXMNSURLConnectionFactory, "HVXMNSURLConnectionFactory">,
      public HVXMConnectionFactory {
public:
    // The shared factory, made on first use (an HVXMNSURLConnectionFactory).
    static std::shared_ptr<HVXMConnectionFactory> sharedFactory();
    // Replaces it; null goes back to a plain factory on the next use.
    static void setSharedFactory(std::shared_ptr<HVXMConnectionFactory> factory);

    Foundation::URLConnectionPtr
    connectionWithRequest(const Foundation::URLRequestPtr& request,
                          const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate) override;
    Foundation::URLConnectionPtr
    newConnectionWithRequest(const Foundation::URLRequestPtr& request,
                             const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate,
                             bool startImmediately) override;
};
