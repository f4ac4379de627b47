#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLConnection.h"
#include "platform/network/tests/RecordingConnectionDelegate.h"
#include "testing/BasicAuth.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

using namespace Foundation;
using Testing::RecordingConnectionDelegate;

namespace {

class URLCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/doc", [this](const auto&, auto& w) { w.setBody(version, "text/plain"); });
        server.on("GET", "/private", [](const auto&, auto& w) {
            w.headers.set("Cache-Control", "no-store");
            w.setBody("secret");
        });
        server.on("GET", "/fresh", [this](const auto&, auto& w) {
            w.headers.set("Cache-Control", "max-age=60");
            w.setBody(version);
        });
        ASSERT_TRUE(server.start());
        cache = URLCache::create(1024 * 1024, 1024 * 1024, "TestCache");
        URLCache::setSharedURLCache(cache);
    }

    URLRequestPtr request(const std::string& path,
                          URLRequestCachePolicy policy = URLRequestCachePolicy::UseProtocolCachePolicy)
    {
        return URLRequest::requestWithURL(URL::fromString(server.url(path)), policy);
    }

    std::shared_ptr<RecordingConnectionDelegate> load(const URLRequestPtr& r, bool declineCaching = false)
    {
        auto delegate = std::make_shared<RecordingConnectionDelegate>();
        delegate->declineCaching = declineCaching;
        URLConnection::create(r, delegate);
        EXPECT_TRUE(delegate->waitUntilDone());
        return delegate;
    }

    std::string version = "v1";
    Testing::HttpServer server;
    URLCachePtr cache;
};

TEST_F(URLCacheTest, ReturnCacheDataElseLoadAnswersFromTheStoreUntilItIsEmptied)
{
    EXPECT_EQ(load(request("/doc"))->body, "v1");
    ASSERT_TRUE(cache->cachedResponseForRequest(*request("/doc")));
    EXPECT_GT(cache->currentMemoryUsage(), 0u);
    EXPECT_GT(cache->currentDiskUsage(), 0u);
    version = "v2";

    auto cached = load(request("/doc", URLRequestCachePolicy::ReturnCacheDataElseLoad));
    EXPECT_EQ(cached->body, "v1");
    EXPECT_EQ(cached->statusCode(), 200);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(load(request("/doc", URLRequestCachePolicy::ReloadIgnoringLocalCacheData))->body, "v2");

    cache->removeAllCachedResponses();
    EXPECT_FALSE(cache->cachedResponseForRequest(*request("/doc")));
    EXPECT_EQ(cache->currentMemoryUsage(), 0u);
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
    EXPECT_EQ(load(request("/doc", URLRequestCachePolicy::ReturnCacheDataElseLoad))->body, "v2");
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(URLCacheTest, DontLoadFailsWithoutAStoredAnswer)
{
    auto delegate = load(request("/doc", URLRequestCachePolicy::ReturnCacheDataDontLoad));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code(), -1008);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(URLCacheTest, ProtocolPolicyUsesOnlyFreshAnswers)
{
    load(request("/fresh"));
    load(request("/doc"));
    version = "v2";
    EXPECT_EQ(load(request("/fresh"))->body, "v1");
    EXPECT_EQ(load(request("/doc"))->body, "v2");
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(URLCacheTest, NothingIsStoredForNoStoreOrWhenTheDelegateDeclines)
{
    load(request("/private"));
    load(request("/doc"), true);
    EXPECT_FALSE(cache->cachedResponseForRequest(*request("/private")));
    EXPECT_FALSE(cache->cachedResponseForRequest(*request("/doc")));

    auto post = MutableURLRequest::create(URL::fromString(server.url("/doc")));
    post->setHTTPMethod("POST");
    server.on("POST", "/doc", [](const auto&, auto& w) { w.setBody("posted"); });
    load(post);
    EXPECT_FALSE(cache->cachedResponseForRequest(*request("/doc")));
}

TEST_F(URLCacheTest, StoredAnswersSurviveANewCacheOnTheSameFolder)
{
    load(request("/doc#part"));
    auto reopened = URLCache::create(1024 * 1024, 1024 * 1024, "TestCache");
    auto stored = reopened->cachedResponseForRequest(*request("/doc"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data().toString(), "v1");
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(stored->response());
    ASSERT_TRUE(http);
    EXPECT_EQ(http->statusCode(), 200);
    EXPECT_EQ(http->valueForHTTPHeaderField("content-type"), "text/plain");
}

// A password in a URL is sent, as the request's credential, and never kept: the answer is kept
// under the address without the user part, no file of the cache holds it, and a request that
// asks with the user part gets the answer as its own address's.
TEST_F(URLCacheTest, AUserPartIsSentButNoFileKeepsIt)
{
    Testing::BasicAuth auth("area", "ann", "s3cretPW");
    server.on("GET", "/member", auth.protect([](const auto&, auto& w) { w.setBody("v1", "text/plain"); }));
    const std::string plain = server.url("/member");
    std::string withUser = plain;
    withUser.insert(withUser.find("//") + 2, "ann:s3cretPW@");
    EXPECT_EQ(load(URLRequest::requestWithURL(URL::fromString(withUser)))->body, "v1");
    EXPECT_EQ(server.lastRequest()->header("Authorization"),
              Testing::BasicAuth::credentials("ann", "s3cretPW"));

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache->diskPath())) {
        std::string bytes = Data::contentsOfFile(entry.path().string()).value_or(Data()).toString();
        EXPECT_EQ(bytes.find("s3cretPW"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("ann:"), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 1u);

    auto reopened = URLCache::create(1024 * 1024, 1024 * 1024, "TestCache");
    for (const std::string& address : {plain, withUser}) {
        SCOPED_TRACE(address);
        auto stored =
            reopened->cachedResponseForRequest(*URLRequest::requestWithURL(URL::fromString(address)));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->data().toString(), "v1");
        ASSERT_TRUE(stored->response()->url());
        EXPECT_EQ(stored->response()->url()->absoluteString(), address);
    }
}

TEST_F(URLCacheTest, CapacitiesBoundTheStoreAndMemoryOnlyAnswersStayOffDisk)
{
    auto small = URLCache::create(3000, 0, "Small");
    auto response = [](const std::string& path) {
        return HTTPURLResponse::create(*URL::fromString("http://h" + path), 200, "HTTP/1.1", {});
    };
    auto keyFor = [](const std::string& path) {
        return URLRequest::requestWithURL(URL::fromString("http://h" + path));
    };
    for (const char* path : {"/1", "/2", "/3"})
        small->storeCachedResponse(
            std::make_shared<CachedURLResponse>(response(path), Data(std::vector<uint8_t>(1200))),
            *keyFor(path));
    EXPECT_LE(small->currentMemoryUsage(), 3000u);
    EXPECT_FALSE(small->cachedResponseForRequest(*keyFor("/1")));
    EXPECT_TRUE(small->cachedResponseForRequest(*keyFor("/3")));

    cache->storeCachedResponse(
        std::make_shared<CachedURLResponse>(response("/m"), Data::fromString("m"), Value(),
                                            URLCacheStoragePolicy::AllowedInMemoryOnly),
        *keyFor("/m"));
    EXPECT_TRUE(cache->cachedResponseForRequest(*keyFor("/m")));
    EXPECT_EQ(cache->currentDiskUsage(), 0u);
}

} // namespace
