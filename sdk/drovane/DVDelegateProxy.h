// The forwarder of upload progress to an application's connection delegate. The agent's
// URL-loading protocol re-issues each request through an inner connection, whose upload
// progress reaches the protocol and not the delegate of the connection the application made.
// So when the application makes a connection with a mutable request, the agent attaches one
// of these to the request (property "DV_PROTOCOL_DELEGATE_TRACKER"); the protocol hands it
// each progress report, and it passes the report to the delegate, held weakly, on the queue
// that was current when the application made its connection.
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"

#include <cstdint>
#include <memory>

class DVDelegateProxy : public Foundation::Named<DVDelegateProxy, "DVDelegateProxy"> {
public:
    explicit DVDelegateProxy(const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate);

    std::shared_ptr<Foundation::URLConnectionDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
    {
        m_delegate = delegate;
    }

    void didSendBodyData(const Foundation::URLConnectionPtr& connection, int64_t bytesWritten,
                         int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite);

private:
    Dispatch::Queue& delegateQueue() const;

    std::weak_ptr<Foundation::URLConnectionDelegate> m_delegate;
    // The queue current when the proxy was made; without one, the main queue on the main
    // thread and the default global queue elsewhere (both live for the process).
    std::shared_ptr<Dispatch::Queue> m_queue;
    Dispatch::Queue* m_processQueue = nullptr;
};
