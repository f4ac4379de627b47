// What the request tests share: a receiver that records every report a request makes (and
// whether it came on the main thread), and small helpers to run a request to its end.
#pragma once

#include "libs/http/HttpProgressDelegate.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/HttpRequestDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace HttpRequestTesting {

struct Recorder : HttpRequestDelegate, HttpProgressDelegate {
    std::vector<std::string> events;
    std::vector<float> fractions;
    std::vector<int64_t> receivedAmounts;
    std::vector<int64_t> sentAmounts;
    std::vector<int64_t> downloadSizes;
    std::vector<int64_t> uploadSizes;
    std::vector<Foundation::Dictionary> headers;
    std::vector<Foundation::URL> redirectQuestions;
    Foundation::Data data;
    int finished = 0;
    int failed = 0;
    bool offMainThread = false;
    bool takesData = false;
    bool decidesRedirects = false;

    void note(const std::string& event)
    {
        if (!Foundation::Thread::isMainThread())
            offMainThread = true;
        events.push_back(event);
    }

    void requestStarted(const std::shared_ptr<HttpRequest>&) override { note("started"); }
    void requestDidReceiveResponseHeaders(const std::shared_ptr<HttpRequest>&,
                                          const Foundation::Dictionary& h) override
    {
        note("headers");
        headers.push_back(h);
    }
    bool implementsRequestWillRedirectToURL() const override { return decidesRedirects; }
    void requestWillRedirectToURL(const std::shared_ptr<HttpRequest>&, const Foundation::URL& url) override
    {
        note("willRedirect");
        redirectQuestions.push_back(url);
    }
    void requestRedirected(const std::shared_ptr<HttpRequest>&) override { note("redirected"); }
    bool implementsRequestDidReceiveData() const override { return takesData; }
    void requestDidReceiveData(const std::shared_ptr<HttpRequest>&, const Foundation::Data& d) override
    {
        note("data");
        data.append(d);
    }
    void requestFinished(const std::shared_ptr<HttpRequest>&) override
    {
        note("finished");
        ++finished;
    }
    void requestFailed(const std::shared_ptr<HttpRequest>&) override
    {
        note("failed");
        ++failed;
    }

    void setProgress(float progress) override
    {
        note("progress");
        fractions.push_back(progress);
    }
    void requestDidReceiveBytes(const std::shared_ptr<HttpRequest>&, int64_t bytes) override
    {
        note("receivedBytes");
        receivedAmounts.push_back(bytes);
    }
    void requestDidSendBytes(const std::shared_ptr<HttpRequest>&, int64_t bytes) override
    {
        note("sentBytes");
        sentAmounts.push_back(bytes);
    }
    void requestIncrementDownloadSizeBy(const std::shared_ptr<HttpRequest>&, int64_t size) override
    {
        note("downloadSize");
        downloadSizes.push_back(size);
    }
    void requestIncrementUploadSizeBy(const std::shared_ptr<HttpRequest>&, int64_t size) override
    {
        note("uploadSize");
        uploadSizes.push_back(size);
    }

    bool done() const { return finished + failed > 0; }
    int64_t sum(const std::vector<int64_t>& values) const
    {
        int64_t total = 0;
        for (auto v : values)
            total += v;
        return total;
    }
};

inline Foundation::URL urlOf(const std::string& text)
{
    return *Foundation::URL::fromString(text);
}

// Runs the main loop until the recorder heard the end (and a little after, so reports queued
// behind it arrive too).
inline bool runUntilDone(const Recorder& recorder,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    bool done = Foundation::RunLoop::main().runUntil([&] { return recorder.done(); }, timeout);
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(30));
    return done;
}

// Lets the main loop serve what is queued for it for a moment.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(50))
{
    Foundation::RunLoop::main().runUntil([] { return false; }, time);
}

} // namespace HttpRequestTesting
