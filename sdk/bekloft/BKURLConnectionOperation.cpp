#include "sdk/bekloft/BKURLConnectionOperation.h"

#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/InputStream.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"

#include <chrono>

using namespace Foundation;

// The connection's delegate: forwards to the operation while it lives.
class BKURLConnectionOperation::Delegate : public URLConnectionDelegate {
public:
    explicit Delegate(std::weak_ptr<BKURLConnectionOperation> operation) : m_operation(std::move(operation))
    {
    }

    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& response) override
    {
        if (auto op = m_operation.lock()) {
            op->m_data = Data();
            op->m_response = response;
        }
    }
    void didReceiveData(const URLConnectionPtr&, const Data& data) override
    {
        if (auto op = m_operation.lock())
            op->m_data.append(data);
    }
    void didFinishLoading(const URLConnectionPtr&) override
    {
        if (auto op = m_operation.lock())
            op->_finish(op->m_data, op->m_response, nullptr);
    }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr& error) override
    {
        if (auto op = m_operation.lock())
            op->_finish(std::nullopt, nullptr, error);
    }
    std::shared_ptr<InputStream> needNewBodyStream(const URLConnectionPtr&, const URLRequestPtr&) override
    {
        auto op = m_operation.lock();
        if (!op || !op->m_streamPath)
            return nullptr;
        return InputStream::withFileAtPath(*op->m_streamPath);
    }

private:
    std::weak_ptr<BKURLConnectionOperation> m_operation;
};

std::shared_ptr<BKURLConnectionOperation> BKURLConnectionOperation::create(const URLRequestPtr& request,
                                                                           CompletionHandler handler)
{
    return create(request, std::nullopt, std::move(handler));
}

std::shared_ptr<BKURLConnectionOperation>
BKURLConnectionOperation::create(const URLRequestPtr& request, std::optional<std::string> streamPath,
                                 CompletionHandler handler)
{
    if (!request || !URLConnection::canHandleRequest(request))
        return nullptr;
    return std::make_shared<BKURLConnectionOperation>(request, std::move(streamPath), std::move(handler));
}

BKURLConnectionOperation::BKURLConnectionOperation(URLRequestPtr request,
                                                   std::optional<std::string> streamPath,
                                                   CompletionHandler handler)
    : m_request([&] {
          auto bounded = request->mutableCopy();
          bounded->setBodyLimit(AnswerLimit);
          return bounded->copy();
      }()),
      m_streamPath(std::move(streamPath)), m_handler(std::move(handler))
{
}

std::shared_ptr<Thread> BKURLConnectionOperation::_networkThread()
{
    static NoDestructor<std::shared_ptr<Thread>> s_thread([] {
        auto thread = Thread::create(
            [] {
                // The loop runs for the life of the process, whether or not anything is scheduled.
                for (;;)
                    RunLoop::current().runUntil([] { return false; }, std::chrono::hours(24));
            },
            "Bekloft Network Runloop Thread");
        thread->start();
        return thread;
    }());
    return *s_thread;
}

void BKURLConnectionOperation::start()
{
    Thread::performOn(
        _networkThread(), [self = self<BKURLConnectionOperation>()] { self->_start(); }, false);
}

void BKURLConnectionOperation::cancel()
{
    Thread::performOn(
        _networkThread(), [self = self<BKURLConnectionOperation>()] { self->_cancel(); }, false);
}

void BKURLConnectionOperation::_start()
{
    if (isCancelled() || m_done)
        return;
    setExecuting(true);
    if (auto application = UIKit::Application::sharedApplication()) {
        std::weak_ptr<BKURLConnectionOperation> weak = self<BKURLConnectionOperation>();
        std::weak_ptr<UIKit::Application> weakApplication = application;
        auto task = std::make_shared<UIKit::BackgroundTaskIdentifier>(UIKit::BackgroundTaskInvalid);
        *task = application->beginBackgroundTaskWithExpirationHandler([weakApplication, task] {
            if (auto app = weakApplication.lock())
                app->endBackgroundTask(*task);
        });
        m_backgroundTaskID = *task;
    }
    std::weak_ptr<BKURLConnectionOperation> weak = self<BKURLConnectionOperation>();
    m_timeoutTimer = Timer::create(TimeoutSeconds, false, [weak](Timer&) {
        if (auto op = weak.lock())
            op->_timeout();
    });
    RunLoop& loop = RunLoop::current();
    loop.addTimer(m_timeoutTimer, DefaultRunLoopMode);
    m_connection = URLConnection::create(m_request, std::make_shared<Delegate>(weak), false);
    if (!m_connection) {
        _finish(std::nullopt, nullptr, Error::create(URLErrorDomain, URLErrorUnsupportedURL));
        return;
    }
    m_connection->scheduleInRunLoop(loop, RunLoopCommonModes);
    m_connection->start();
}

void BKURLConnectionOperation::dropConnectionAndTimer()
{
    if (m_connection) {
        m_connection->cancel();
        m_connection = nullptr;
    }
    if (m_timeoutTimer) {
        m_timeoutTimer->invalidate();
        m_timeoutTimer = nullptr;
    }
}

void BKURLConnectionOperation::endBackgroundTask()
{
    auto task = m_backgroundTaskID.exchange(UIKit::BackgroundTaskInvalid);
    if (task == UIKit::BackgroundTaskInvalid)
        return;
    if (auto application = UIKit::Application::sharedApplication())
        application->endBackgroundTask(task);
}

void BKURLConnectionOperation::_timeout()
{
    if (m_done)
        return;
    _finish(std::nullopt, nullptr, Error::create(URLErrorDomain, URLErrorTimedOut));
}

void BKURLConnectionOperation::_finish(std::optional<Data> body, URLResponsePtr response, ErrorPtr error)
{
    if (m_done)
        return;
    m_done = true;
    if (m_handler) {
        bk_async_on_sdk_queue([self = self<BKURLConnectionOperation>(), handler = m_handler,
                               body = std::move(body), response = std::move(response),
                               error = std::move(error)] { handler(self, body, response, error); });
    }
    dropConnectionAndTimer();
    endBackgroundTask();
    setExecuting(false);
    setFinished(true);
}

void BKURLConnectionOperation::_cancel()
{
    if (m_done)
        return;
    m_done = true;
    dropConnectionAndTimer();
    Operation::cancel();
    endBackgroundTask();
    setExecuting(false);
    setFinished(true);
}
