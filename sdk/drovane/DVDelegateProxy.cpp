#include "sdk/drovane/DVDelegateProxy.h"

#include "platform/foundation/Thread.h"

DVDelegateProxy::DVDelegateProxy(const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
    : m_delegate(delegate), m_queue(Dispatch::Queue::current())
{
    if (!m_queue)
        m_processQueue =
            Foundation::Thread::isMainThread() ? &Dispatch::Queue::main() : &Dispatch::Queue::global();
}

Dispatch::Queue& DVDelegateProxy::delegateQueue() const
{
    return m_queue ? *m_queue : *m_processQueue;
}

void DVDelegateProxy::didSendBodyData(const Foundation::URLConnectionPtr& connection, int64_t bytesWritten,
                                      int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)
{
    if (!m_delegate.lock())
        return;
    auto self = weakSelf<DVDelegateProxy>();
    delegateQueue().async([self, connection, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite] {
        auto proxy = self.lock();
        auto delegate = proxy ? proxy->delegate() : nullptr;
        if (delegate)
            delegate->didSendBodyData(connection, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
    });
}
