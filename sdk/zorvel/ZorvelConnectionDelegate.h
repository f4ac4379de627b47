// The URL connection's delegate inside an agent HTTP task: it gathers the response and the
// body, follows redirects unchanged, answers challenges with their proposed credential, caches
// nothing, and turns the end of the load into one call of the task's delegate. A plain one
// (no task, no delegate) serves the synchronous requests, which wait for isDone().
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLConnectionDelegate.h"

#include <atomic>
#include <memory>

class ZorvelHttpAsyncTask;
class ZorvelHttpAsyncTaskDelegate;
class ZorvelHTTPResponse;

class ZorvelConnectionDelegate
    : public Foundation::Named<ZorvelConnectionDelegate, "ZorvelConnectionDelegate">,
      public Foundation::URLConnectionDelegate {
public:
    ZorvelConnectionDelegate() = default;
    ZorvelConnectionDelegate(std::shared_ptr<ZorvelHttpAsyncTaskDelegate> taskDelegate,
                             std::shared_ptr<ZorvelHttpAsyncTask> taskParent);

    bool isDone() const { return m_done.load(); }
    const Foundation::Data& body() const { return m_body; }
    const Foundation::URLResponsePtr& response() const { return m_response; }
    const Foundation::ErrorPtr& error() const { return m_error; }
    std::shared_ptr<ZorvelHTTPResponse> constructResponse() const;
    // Marks the load done and tells the delegate it was cancelled.
    void connectionCanceled();

    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr& connection,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override;
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    Foundation::CachedURLResponsePtr
    willCacheResponse(const Foundation::URLConnectionPtr& connection,
                      const Foundation::CachedURLResponsePtr& cached) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;
    void
    didReceiveAuthenticationChallenge(const Foundation::URLConnectionPtr& connection,
                                      const Foundation::URLAuthenticationChallengePtr& challenge) override;
    void
    didCancelAuthenticationChallenge(const Foundation::URLConnectionPtr& connection,
                                     const Foundation::URLAuthenticationChallengePtr& challenge) override;

private:
    enum class Outcome { Failed, Cancelled, Answered };
    void finish(Outcome outcome);

    Foundation::Data m_body;
    Foundation::URLResponsePtr m_response;
    std::shared_ptr<ZorvelHttpAsyncTaskDelegate> m_taskDelegate;
    std::shared_ptr<ZorvelHttpAsyncTask> m_task;
    Foundation::ErrorPtr m_error;
    std::atomic<bool> m_done{false};
};
