#include "sdk/drovane/DVURLConnection.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "sdk/drovane/DVNonARCMethods.h"

std::shared_ptr<DVURLConnection>
DVURLConnection::connectionWithRequest(const Foundation::URLRequestPtr& request,
                                       const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
{
    auto connection = std::make_shared<DVURLConnection>();
    connection->createConnectionWithRequest(request, delegate);
    return connection;
}

void DVURLConnection::createConnectionWithRequest(
    const Foundation::URLRequestPtr& request,
    const std::shared_ptr<Foundation::URLConnectionDelegate>& delegate)
{
    auto connection = Foundation::URLConnection::create(request, delegate, false);
    if (!connection)
        return;
    std::shared_ptr<Foundation::OperationQueue> queue;
    if (shouldUseOperationQueue()) {
        queue = Foundation::OperationQueue::create();
        connection->setDelegateQueue(queue);
    }
    if (shouldUseRunLoop())
        connection->scheduleInRunLoop(Foundation::RunLoop::main(), Foundation::DefaultRunLoopMode);
    {
        std::lock_guard lock(m_mutex);
        m_connection = connection;
        m_queue = queue;
    }
    connection->start();
}

bool DVURLConnection::shouldUseOperationQueue() const
{
    return DVNonARCMethods::OSMajorVersion() >= 6 && !isWebViewThread();
}

bool DVURLConnection::shouldUseRunLoop() const
{
    return isWebViewThread() || !shouldUseOperationQueue();
}

bool DVURLConnection::isWebViewThread() const
{
    std::string name = Foundation::Thread::current()->name();
    return name.starts_with("WebCore") || name.starts_with("WebThread");
}

void DVURLConnection::cancel()
{
    if (auto connection = this->connection())
        connection->cancel();
}

void DVURLConnection::clear()
{
    std::lock_guard lock(m_mutex);
    m_connection = nullptr;
    m_queue = nullptr;
}

Foundation::URLConnectionPtr DVURLConnection::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

std::shared_ptr<Foundation::OperationQueue> DVURLConnection::queue() const
{
    std::lock_guard lock(m_mutex);
    return m_queue;
}
