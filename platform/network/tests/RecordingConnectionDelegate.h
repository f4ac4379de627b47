// A URL connection delegate for tests: it records what the connection told it (event names
// in order, the last response, the body, the error, the requests it was asked about) and can
// be told how to answer willSendRequest and willCacheResponse.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLConnection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

class RecordingConnectionDelegate : public Foundation::URLConnectionDelegate {
public:
    using RequestPtr = Foundation::URLRequestPtr;
    using ResponsePtr = Foundation::URLResponsePtr;

    struct Asked {
        std::string url;
        int redirectStatus; // 0 for the first request
    };

    RequestPtr willSendRequest(const Foundation::URLConnectionPtr&, const RequestPtr& request,
                               const ResponsePtr& redirectResponse) override
    {
        auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(redirectResponse);
        record("willSendRequest", [&] {
            asked.push_back({request->url()->absoluteString(), http ? http->statusCode() : 0});
        });
        return redirectAnswer && redirectResponse ? redirectAnswer(request) : request;
    }
    void didReceiveResponse(const Foundation::URLConnectionPtr&, const ResponsePtr& r) override
    {
        record("didReceiveResponse", [&] {
            response = r;
            body.clear();
        });
    }
    void didReceiveData(const Foundation::URLConnectionPtr&, const Foundation::Data& data) override
    {
        record("didReceiveData", [&] { body.append(data.view()); });
    }
    void didSendBodyData(const Foundation::URLConnectionPtr&, int64_t, int64_t written,
                         int64_t expected) override
    {
        record("didSendBodyData", [&] {
            totalWritten = written;
            totalExpected = expected;
        });
    }
    Foundation::CachedURLResponsePtr
    willCacheResponse(const Foundation::URLConnectionPtr&,
                      const Foundation::CachedURLResponsePtr& cached) override
    {
        record("willCacheResponse", [] {});
        return declineCaching ? nullptr : cached;
    }
    void didFinishLoading(const Foundation::URLConnectionPtr&) override
    {
        record("didFinishLoading", [&] { done = true; });
    }
    void didFailWithError(const Foundation::URLConnectionPtr&, const Foundation::ErrorPtr& e) override
    {
        record("didFailWithError", [&] {
            error = e;
            done = true;
        });
    }

    int statusCode() const
    {
        auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
        return http ? http->statusCode() : 0;
    }
    // Runs the current thread's loop until the load ended.
    bool waitUntilDone(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return Foundation::RunLoop::current().runUntil([this] { return done.load(); }, timeout);
    }

    void
    didReceiveAuthenticationChallenge(const Foundation::URLConnectionPtr& connection,
                                      const Foundation::URLAuthenticationChallengePtr& challenge) override
    {
        record("didReceiveAuthenticationChallenge", [] {});
        if (challengeAnswer)
            challengeAnswer(challenge);
        else
            URLConnectionDelegate::didReceiveAuthenticationChallenge(connection, challenge);
    }

    std::function<RequestPtr(const RequestPtr&)> redirectAnswer;
    std::function<void(const Foundation::URLAuthenticationChallengePtr&)> challengeAnswer;
    bool declineCaching = false;

    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<Asked> asked;
    ResponsePtr response;
    std::string body;
    Foundation::ErrorPtr error;
    int64_t totalWritten = 0;
    int64_t totalExpected = 0;
    std::atomic<bool> done{false};

private:
    template <class F> void record(const char* event, F&& change)
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
        change();
    }
};

} // namespace Testing
