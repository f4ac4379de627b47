#include "platform/network/URLConnection.h"

#include "platform/foundation/String.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"

#include <chrono>

namespace Foundation {

namespace {

class SynchronousDelegate : public URLConnectionDelegate {
public:
    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& r) override
    {
        response = r;
        data.clear();
    }
    void didReceiveData(const URLConnectionPtr&, const Data& d) override { data.append(d); }
    void didFinishLoading(const URLConnectionPtr&) override { done = true; }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr& e) override
    {
        error = e;
        done = true;
    }

    URLResponsePtr response;
    Data data;
    ErrorPtr error;
    bool done = false;
};

class AsynchronousDelegate : public URLConnectionDelegate {
public:
    explicit AsynchronousDelegate(URLConnection::CompletionHandler handler) : m_handler(std::move(handler)) {}

    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& r) override
    {
        m_response = r;
        m_data.clear();
    }
    void didReceiveData(const URLConnectionPtr&, const Data& d) override { m_data.append(d); }
    void didFinishLoading(const URLConnectionPtr&) override
    {
        if (m_handler)
            m_handler(m_response, m_data, nullptr);
    }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr& e) override
    {
        if (m_handler)
            m_handler(nullptr, std::nullopt, e);
    }

private:
    URLConnection::CompletionHandler m_handler;
    URLResponsePtr m_response;
    Data m_data;
};

} // namespace

bool URLConnection::canHandleRequest(const URLRequestPtr& request)
{
    return URLProtocol::classForRequest(request) != nullptr;
}

std::optional<Data> URLConnection::sendSynchronousRequest(const URLRequestPtr& request,
                                                          URLResponsePtr* response, ErrorPtr* error)
{
    auto delegate = std::make_shared<SynchronousDelegate>();
    auto connection = create(request, delegate, false);
    if (!connection) {
        if (error)
            *error = urlError(URLErrorBadURL);
        return std::nullopt;
    }
    auto& loop = RunLoop::current();
    connection->scheduleInRunLoop(loop, SynchronousRunLoopMode);
    connection->start();
    // The request's own time-out ends a load that hangs; this wait only needs to outlast it.
    loop.runUntil([&] { return delegate->done || connection->isDone(); }, std::chrono::hours(24 * 365),
                  SynchronousRunLoopMode);
    if (response)
        *response = delegate->response;
    if (error)
        *error = delegate->error;
    if (delegate->error)
        return std::nullopt;
    return delegate->data;
}

std::optional<Data> URLConnection::contentsOfURL(const URL& url, uint64_t bodyLimit,
                                                 std::chrono::milliseconds timeLimit)
{
    std::string scheme = asciiLowercase(url.scheme().value_or(""));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    auto request = MutableURLRequest::create(url);
    request->setBodyLimit(bodyLimit);
    request->setTotalTimeLimit(timeLimit);
    URLResponsePtr response;
    std::optional<Data> body = sendSynchronousRequest(request, &response, nullptr);
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    if (!body || !http || http->statusCode() < 200 || http->statusCode() > 299)
        return std::nullopt;
    return body;
}

void URLConnection::sendAsynchronousRequest(const URLRequestPtr& request,
                                            const std::shared_ptr<OperationQueue>& queue,
                                            CompletionHandler handler)
{
    auto target = queue ? queue : OperationQueue::mainQueue();
    auto connection = create(request, std::make_shared<AsynchronousDelegate>(handler), false);
    if (!connection) {
        target->addOperationWithBlock([handler] {
            if (handler)
                handler(nullptr, std::nullopt, urlError(URLErrorBadURL));
        });
        return;
    }
    connection->setDelegateQueue(target);
    connection->start();
}

} // namespace Foundation
