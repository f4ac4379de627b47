#include "platform/foundation/OperationQueue.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/NetworkClasses.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLProtocol.h"
#include "platform/network/tests/RecordingConnectionDelegate.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Foundation;
using Testing::RecordingConnectionDelegate;

namespace {

constexpr const char* kMark = "X-Measured";

// Takes every unmarked http request and re-issues it, marked, through an inner connection
// on a queue of its own, relaying what the inner connection reports and counting the bytes.
class MeasuringProtocol : public URLProtocol, public URLConnectionDelegate {
public:
    using URLProtocol::URLProtocol;

    static inline std::atomic<int> s_asked{0};
    static inline std::atomic<int> s_declined{0};
    static inline std::atomic<int> s_started{0};
    static inline std::atomic<size_t> s_bytes{0};

    static bool canInitWithRequest(const URLRequestPtr& request)
    {
        ++s_asked;
        if (request->valueForHTTPHeaderField(kMark)) {
            ++s_declined;
            return false;
        }
        return request->url()->scheme() == "http";
    }

    void startLoading() override
    {
        ++s_started;
        auto inner = request()->mutableCopy();
        inner->setValue("1", kMark);
        m_queue = OperationQueue::create("inner");
        m_inner = URLConnection::create(inner, self<MeasuringProtocol>(), false);
        m_inner->setDelegateQueue(m_queue);
        m_inner->start();
    }
    void stopLoading() override
    {
        if (m_inner)
            m_inner->cancel();
    }

    URLRequestPtr willSendRequest(const URLConnectionPtr&, const URLRequestPtr& request,
                                  const URLResponsePtr& redirectResponse) override
    {
        if (!redirectResponse)
            return request;
        client()->wasRedirectedToRequest(*this, request, redirectResponse);
        return nullptr;
    }
    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& response) override
    {
        client()->didReceiveResponse(*this, response, URLCacheStoragePolicy::NotAllowed);
    }
    void didReceiveData(const URLConnectionPtr&, const Data& data) override
    {
        s_bytes += data.length();
        client()->didLoadData(*this, data);
    }
    void didFinishLoading(const URLConnectionPtr&) override { client()->didFinishLoading(*this); }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr& error) override
    {
        client()->didFailWithError(*this, error);
    }

private:
    std::shared_ptr<OperationQueue> m_queue;
    URLConnectionPtr m_inner;
};

// Answers "/canned" itself, without the network.
class CannedProtocol : public URLProtocol {
public:
    using URLProtocol::URLProtocol;

    static bool canInitWithRequest(const URLRequestPtr& request)
    {
        return request->url()->path() == "/canned";
    }

    void startLoading() override
    {
        auto response =
            std::make_shared<URLResponse>(request()->url(), "application/javascript", 6, std::nullopt);
        client()->didReceiveResponse(*this, response, URLCacheStoragePolicy::NotAllowed);
        client()->didLoadData(*this, Data::fromString("canned"));
        client()->didFinishLoading(*this);
    }
    void stopLoading() override {}
};

class URLProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/page", [](const auto&, auto& w) { w.setBody("page body"); });
        server.on("GET", "/from", [](const auto&, auto& w) { w.redirect(302, "/page"); });
        ASSERT_TRUE(server.start());
        MeasuringProtocol::s_asked = MeasuringProtocol::s_declined = MeasuringProtocol::s_started = 0;
        MeasuringProtocol::s_bytes = 0;
        URLProtocol::registerClass(measuring);
    }
    void TearDown() override
    {
        URLProtocol::unregisterClass(measuring);
        URLProtocol::unregisterClass(canned);
    }

    std::shared_ptr<RecordingConnectionDelegate> load(const std::string& path)
    {
        auto delegate = std::make_shared<RecordingConnectionDelegate>();
        URLConnection::create(URLRequest::requestWithURL(*URL::fromString(server.url(path))), delegate);
        EXPECT_TRUE(delegate->waitUntilDone());
        return delegate;
    }

    Testing::HttpServer server;
    URLProtocolClassPtr measuring = URLProtocol::classOf<MeasuringProtocol>("MeasuringProtocol");
    URLProtocolClassPtr canned = URLProtocol::classOf<CannedProtocol>("CannedProtocol");
};

TEST_F(URLProtocolTest, InterceptsAConnectionWhoseMarkedInnerRequestGoesToTheNetwork)
{
    auto delegate = load("/page");

    EXPECT_EQ(delegate->body, "page body");
    EXPECT_EQ(delegate->statusCode(), 200);
    EXPECT_EQ(MeasuringProtocol::s_started, 1);
    EXPECT_EQ(MeasuringProtocol::s_declined, 1);
    EXPECT_EQ(MeasuringProtocol::s_bytes, 9u);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest()->header(kMark), "1");
}

TEST_F(URLProtocolTest, RedirectReportedByAProtocolIsFollowedByTheOuterConnection)
{
    auto delegate = load("/from");

    EXPECT_EQ(delegate->body, "page body");
    ASSERT_EQ(delegate->asked.size(), 2u);
    EXPECT_EQ(delegate->asked[1].redirectStatus, 302);
    // The followed request is the marked one the inner connection proposed: it is not taken again.
    EXPECT_EQ(MeasuringProtocol::s_started, 1);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(URLProtocolTest, TheLatestRegisteredClassIsAskedFirst)
{
    URLProtocol::registerClass(canned);
    EXPECT_TRUE(URLConnection::canHandleRequest(
        URLRequest::requestWithURL(URL::fromString("http://any.host/canned"))));

    auto delegate = load("/canned");
    EXPECT_EQ(delegate->body, "canned");
    EXPECT_EQ(delegate->response->mimeType(), "application/javascript");
    EXPECT_EQ(MeasuringProtocol::s_started, 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(URLProtocolTest, PropertiesTravelWithCopiesButNotToTheServer)
{
    auto request = MutableURLRequest::create(URL::fromString(server.url("/page")));
    URLProtocol::setProperty(Value("tracker"), "Tracker", *request);
    EXPECT_EQ(URLProtocol::propertyForKey("Tracker", *request->copy()).stringValue(), "tracker");
    auto copy = request->mutableCopy();
    URLProtocol::removePropertyForKey("Tracker", *copy);
    EXPECT_TRUE(URLProtocol::propertyForKey("Tracker", *copy).isNull());
    EXPECT_EQ(URLProtocol::propertyForKey("Tracker", *request).stringValue(), "tracker");
}

TEST_F(URLProtocolTest, InitialisersCanBeWrappedThroughTheRuntime)
{
    Network::registerClasses();
    ASSERT_TRUE(Runtime::classNamed("NSURLConnection"));
    ASSERT_TRUE(Runtime::classNamed("NSURLProtocol"));
    auto hook = Runtime::hookNamed<URLConnection::InitWithRequestDelegate>("NSURLConnection",
                                                                           "initWithRequest:delegate:");
    ASSERT_TRUE(hook);
    std::atomic<int> seen{0};
    std::function<URLConnection::InitWithRequestDelegate> previous;
    previous = hook->replace([&](const URLConnectionPtr& connection, const URLRequestPtr& request,
                                 const std::shared_ptr<URLConnectionDelegate>& delegate) {
        if (auto mutableRequest = std::dynamic_pointer_cast<MutableURLRequest>(request)) {
            ++seen;
            URLProtocol::setProperty(Value("attached"), "Tracker", *mutableRequest);
        }
        return previous(connection, request, delegate);
    });

    auto delegate = std::make_shared<RecordingConnectionDelegate>();
    auto connection =
        URLConnection::create(MutableURLRequest::create(URL::fromString(server.url("/page"))), delegate);
    hook->reset();
    ASSERT_TRUE(delegate->waitUntilDone());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(URLProtocol::propertyForKey("Tracker", *connection->originalRequest()).stringValue(),
              "attached");
    EXPECT_EQ(delegate->body, "page body");
}

} // namespace
