// A request that is still being handled on the network thread while the process exits: the
// thread outlives the static objects torn down at exit, so whatever it reaches then must
// still be there. The cancel below is sent from a static object's destructor, which runs
// after the library's own statics were destroyed (this file's statics are made first).
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace HttpRequestTesting;

namespace {

struct CancelAtExit {
    std::shared_ptr<HttpRequest> request;
    ~CancelAtExit()
    {
        if (!request)
            return;
        request->cancel();
        // Long enough for the network thread to handle the cancel before the process ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
};

CancelAtExit s_cancelAtExit;
// Kept running to the end, so that the request is still waiting when the cancel comes.
Testing::HttpServer* s_stallingServer = nullptr;

TEST(HttpRequestExit, ACancelHandledWhileTheProcessExitsDoesNotCrashIt)
{
    s_stallingServer = new Testing::HttpServer;
    s_stallingServer->on("GET", "/stall",
                         [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    ASSERT_TRUE(s_stallingServer->start());
    auto request = HttpRequest::requestWithURL(urlOf(s_stallingServer->url("/stall")));
    request->startAsynchronous();
    ASSERT_TRUE(s_stallingServer->waitForRequests(1, std::chrono::seconds(10)));
    s_cancelAtExit.request = request;
}

} // namespace
