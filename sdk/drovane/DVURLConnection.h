// The inner connection of the agent's URL-loading protocol: a platform URL connection for the
// re-issued request, whose events go to the protocol. It delivers them on an operation queue
// of its own from system 6 on, and on the main run loop before system 6 or when the request
// was started on a web view's thread (whose name begins with "WebCore" or "WebThread").
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/network/URLRequest.h"

#include <memory>
#include <mutex>

class DVURLConnection : public Foundation::Named<DVURLConnection, "DVURLConnection"> {
public:
    // Made and started.
    static std::shared_ptr<DVURLConnection>
    connectionWithRequest(const Foundation::URLRequestPtr& request,
                          const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate);

    void createConnectionWithRequest(const Foundation::URLRequestPtr& request,
                                     const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate);
    bool shouldUseOperationQueue() const;
    bool shouldUseRunLoop() const;
    bool isWebViewThread() const;
    void cancel();
    void clear();

    Foundation::URLConnectionPtr connection() const;
    // The queue the events arrive on; none when they arrive on the main run loop.
    std::shared_ptr<Foundation::OperationQueue> queue() const;

private:
    mutable std::mutex m_mutex;
    Foundation::URLConnectionPtr m_connection;
    std::shared_ptr<Foundation::OperationQueue> m_queue;
};
