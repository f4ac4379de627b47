// The on-disk response cache and its use by requests: the store layout, every cache policy,
// validation with 304, expiry on the manual clock, the caching headers (no-store above all),
// DontLoad with nothing stored, unreadable files, the fallback after a failed load.
#include "libs/http/HttpDownloadCache.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/network/URLError.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

class HttpDownloadCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/doc.json", [this](const ServerRequest& r, HttpResponse& w) {
            std::lock_guard lock(mutex);
            ++hits;
            if (stall) {
                w.stall();
                return;
            }
            if (!etag.empty() && r.header("If-None-Match") == etag) {
                w.status = 304;
                w.headers.set("Cache-Control", "max-age=60");
                return;
            }
            w.headers.set("Etag", etag);
            w.headers.set("Last-Modified", "Wed, 01 May 2013 10:00:00 GMT");
            if (!cacheControl.empty())
                w.headers.set("Cache-Control", cacheControl);
            w.setBody(body, "application/json");
        });
        server.on("GET", "/index.php", [](const ServerRequest&, HttpResponse& w) {
            w.headers.set("Cache-Control", "max-age=60");
            w.setBody("<html></html>", "text/html");
        });
        ASSERT_TRUE(server.start());
        folder = Testing::TestEnvironment::makeTempDir("cache") + "/HttpRequestCache";
        cache = HttpDownloadCache::create();
        cache->setStoragePath(folder);
    }

    void serve(std::string newEtag, std::string newBody, std::string newCacheControl = "max-age=60")
    {
        std::lock_guard lock(mutex);
        etag = std::move(newEtag);
        body = std::move(newBody);
        cacheControl = std::move(newCacheControl);
    }
    int takeHits()
    {
        std::lock_guard lock(mutex);
        return std::exchange(hits, 0);
    }

    std::shared_ptr<HttpRequest> fetch(int policy, const std::string& path = "/doc.json",
                                       int storage = HttpCacheStorageSession)
    {
        auto request = HttpRequest::requestWithURL(urlOf(server.url(path)), cache, policy);
        request->setCacheStoragePolicy(storage);
        auto recorder = std::make_shared<Recorder>();
        request->setDelegate(recorder);
        request->startAsynchronous();
        EXPECT_TRUE(runUntilDone(*recorder));
        return request;
    }

    std::string stored(const std::string& store, const std::string& extension,
                       const std::string& path = "/doc.json")
    {
        return folder + "/" + store + "/" + *HttpDownloadCache::keyForURL(urlOf(server.url(path))) + "." +
               extension;
    }

    std::mutex mutex;
    int hits = 0;
    bool stall = false;
    std::string etag = "\"v1\"";
    std::string body = "{\"v\":1}";
    std::string cacheControl = "max-age=60";
    HttpServer server;
    std::string folder;
    std::shared_ptr<HttpDownloadCache> cache;
};

TEST_F(HttpDownloadCacheTest, AnswersAreStoredUnderTheirKeyInTheStoreTheRequestChose)
{
    EXPECT_EQ(HttpDownloadCache::keyForURL(urlOf("http://h.test/a/")),
              HttpDownloadCache::keyForURL(urlOf("http://h.test/a")));
    auto key = *HttpDownloadCache::keyForURL(urlOf("http://h.test/a"));
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    auto& files = FileManager::defaultManager();
    auto first = fetch(HttpCachePolicyDefault);
    EXPECT_EQ(first->responseString(), "{\"v\":1}");
    EXPECT_FALSE(first->didUseCachedResponse());
    ASSERT_TRUE(files.fileExistsAtPath(stored("SessionStore", "json")));
    EXPECT_EQ(files.contentsAtPath(stored("SessionStore", "json")), Data::fromString("{\"v\":1}"));
    auto headers = PropertyList::fromFile(stored("SessionStore", "cachedheaders"));
    ASSERT_TRUE(headers);
    EXPECT_EQ((*headers)["X-HttpRequest-Response-Status-Code"].intValue(), 200);
    EXPECT_NEAR((*headers)["X-HttpRequest-Expires"].doubleValue(), Date::now().timeIntervalSince1970() + 60,
                5);
    EXPECT_EQ((*headers)["Etag"].stringValue(), "\"v1\"");

    fetch(HttpCachePolicyDefault, "/index.php", HttpCacheStoragePermanent);
    EXPECT_TRUE(files.fileExistsAtPath(stored("PermanentStore", "html", "/index.php")));
    EXPECT_FALSE(files.fileExistsAtPath(stored("SessionStore", "html", "/index.php")));

    // A new storage path empties the session store; the permanent one stays.
    cache->setStoragePath(folder);
    EXPECT_FALSE(files.fileExistsAtPath(stored("SessionStore", "json")));
    EXPECT_TRUE(files.fileExistsAtPath(stored("PermanentStore", "html", "/index.php")));

    std::string blocked = Testing::TestEnvironment::makeTempDir("blocked") + "/file";
    files.createFileAtPath(blocked, Data::fromString("x"));
    try {
        cache->setStoragePath(blocked);
        ADD_FAILURE() << "a file in the way must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "FileExistsAtCachePath");
        EXPECT_EQ(e.reason(), "Cannot create a directory for the cache at '" + blocked +
                                  "', because a file already exists");
    }
}

TEST_F(HttpDownloadCacheTest, EachPolicyAnswersFromTheCacheOrTheNetworkAsItSays)
{
    fetch(HttpCachePolicyDefault);
    ASSERT_EQ(takeHits(), 1);
    struct Case {
        int policy;
        int hits;
        bool fromCache;
    };
    const std::vector<Case> cases = {
        {HttpCachePolicyDefault, 0, true},
        {HttpCachePolicyAskServerWhenStale, 0, true},
        {HttpCachePolicyAskServer, 1, true},
        {HttpCachePolicyOnlyIfNotCached, 0, true},
        {HttpCachePolicyDontLoad, 0, true},
        {HttpCachePolicyDoNotRead, 1, false},
        {HttpCachePolicyFallbackOnFailure, 1, false},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        auto request = fetch(c.policy);
        EXPECT_EQ(takeHits(), c.hits) << c.policy;
        EXPECT_EQ(request->didUseCachedResponse(), c.fromCache) << c.policy;
        EXPECT_EQ(request->error(), nullptr) << c.policy;
        EXPECT_EQ(request->responseStatusCode(), 200) << c.policy;
        EXPECT_EQ(request->responseString(), "{\"v\":1}") << c.policy;
        if (c.policy == HttpCachePolicyAskServer) {
            auto sent = server.lastRequest();
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->header("If-None-Match"), "\"v1\"");
            EXPECT_EQ(sent->header("If-Modified-Since"), "Wed, 01 May 2013 10:00:00 GMT");
        }
    }
}

TEST_F(HttpDownloadCacheTest, AStaleAnswerIsValidatedAndA304RenewsIt)
{
    Testing::ManualClock clock;
    fetch(HttpCachePolicyDefault);
    ASSERT_EQ(takeHits(), 1);
    clock.advance(120);
    server.clearRequests();
    auto validated = fetch(HttpCachePolicyDefault);
    EXPECT_EQ(takeHits(), 1);
    EXPECT_EQ(server.lastRequest()->header("If-None-Match"), "\"v1\"");
    EXPECT_TRUE(validated->didUseCachedResponse());
    EXPECT_EQ(validated->responseStatusCode(), 200);
    EXPECT_EQ(validated->responseString(), "{\"v\":1}");
    // The 304 moved the expiry on: the next request is answered without asking.
    auto renewed = fetch(HttpCachePolicyDefault);
    EXPECT_EQ(takeHits(), 0);
    EXPECT_TRUE(renewed->didUseCachedResponse());
}

TEST_F(HttpDownloadCacheTest, ANewAnswerFromTheServerReplacesTheStoredOne)
{
    fetch(HttpCachePolicyDefault);
    serve("\"v2\"", "{\"v\":2}");
    auto asked = fetch(HttpCachePolicyAskServer);
    EXPECT_FALSE(asked->didUseCachedResponse());
    EXPECT_EQ(asked->responseString(), "{\"v\":2}");
    auto later = fetch(HttpCachePolicyOnlyIfNotCached);
    EXPECT_TRUE(later->didUseCachedResponse());
    EXPECT_EQ(later->responseString(), "{\"v\":2}");
}

TEST_F(HttpDownloadCacheTest, TheCachingHeadersDecideWhatIsKeptAndNoStoreIsNeverKept)
{
    struct Case {
        std::string cacheControl;
        bool respect;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"no-store", true, false},
        {"private, no-store", true, false},
        {"max-age=60, no-store", false, false},
        {"no-cache", true, false},
        {"no-cache, max-age=60", true, true},
        {"no-cache", false, true},
        {"max-age=60", true, true},
    };
    for (const auto& c : cases) {
        cache->removeCachedDataForURL(urlOf(server.url("/doc.json")));
        cache->setShouldRespectCacheControlHeaders(c.respect);
        serve("\"v1\"", "{\"v\":1}", c.cacheControl);
        auto request = fetch(HttpCachePolicyDefault);
        EXPECT_EQ(request->responseString(), "{\"v\":1}") << c.cacheControl;
        EXPECT_EQ(FileManager::defaultManager().fileExistsAtPath(stored("SessionStore", "json")), c.kept)
            << c.cacheControl << (c.respect ? "" : " (headers not respected)");
    }
}

TEST_F(HttpDownloadCacheTest, DontLoadWithNothingStoredFailsWithoutLoading)
{
    auto request = fetch(HttpCachePolicyDontLoad);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestConnectionFailureError);
    ASSERT_TRUE(request->error()->underlyingError());
    EXPECT_EQ(request->error()->underlyingError()->code(), URLErrorCannotLoadFromNetwork);
    EXPECT_TRUE(request->isFinished());

    auto synchronous =
        HttpRequest::requestWithURL(urlOf(server.url("/doc.json")), cache, HttpCachePolicyDontLoad);
    synchronous->startSynchronous();
    ASSERT_TRUE(synchronous->error());
    EXPECT_EQ(synchronous->error()->code(), HttpRequestConnectionFailureError);
    EXPECT_EQ(takeHits(), 0);
}

TEST_F(HttpDownloadCacheTest, AStoredCopyThatCannotBeReadIsAMiss)
{
    auto& files = FileManager::defaultManager();
    struct Case {
        std::string name;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases = {
        {"headers that are no property list",
         [&] {
             files.createFileAtPath(stored("SessionStore", "cachedheaders"),
                                    Data::fromString("<plist broken"));
         }},
        {"a body that is a folder",
         [&] {
             files.removeItemAtPath(stored("SessionStore", "json"));
             files.createDirectoryAtPath(stored("SessionStore", "json"), false);
         }},
    };
    for (const auto& c : cases) {
        cache->clearCachedResponsesForStoragePolicy(HttpCacheStorageSession);
        fetch(HttpCachePolicyDefault);
        takeHits();
        c.spoil();
        server.clearRequests();
        auto request = fetch(HttpCachePolicyDefault);
        EXPECT_EQ(takeHits(), 1) << c.name;
        EXPECT_FALSE(server.lastRequest()->headers.has("If-None-Match")) << c.name;
        EXPECT_FALSE(request->didUseCachedResponse()) << c.name;
        EXPECT_EQ(request->responseString(), "{\"v\":1}") << c.name;

        c.spoil();
        auto offline = fetch(HttpCachePolicyDontLoad);
        ASSERT_TRUE(offline->error()) << c.name;
        EXPECT_EQ(offline->error()->code(), HttpRequestConnectionFailureError) << c.name;
    }
}

TEST_F(HttpDownloadCacheTest, AFailedLoadFallsBackToTheStoredAnswerButACancelStaysACancel)
{
    fetch(HttpCachePolicyDefault);
    {
        std::lock_guard lock(mutex);
        stall = true;
    }
    auto request =
        HttpRequest::requestWithURL(urlOf(server.url("/doc.json")), cache, HttpCachePolicyFallbackOnFailure);
    auto recorder = std::make_shared<Recorder>();
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(10)));
    request->cancel();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);

    server.stop();
    auto fallback = fetch(HttpCachePolicyFallbackOnFailure);
    EXPECT_EQ(fallback->error(), nullptr);
    EXPECT_TRUE(fallback->didUseCachedResponse());
    EXPECT_EQ(fallback->responseString(), "{\"v\":1}");
}

TEST_F(HttpDownloadCacheTest, ADownloadedFileIsCopiedIntoTheStoreAndAnsweredFromThere)
{
    auto& files = FileManager::defaultManager();
    std::string destination = Testing::TestEnvironment::makeTempDir("downloads") + "/doc.json";
    auto request = HttpRequest::requestWithURL(urlOf(server.url("/doc.json")), cache);
    request->setDownloadDestinationPath(destination);
    request->startSynchronous();
    ASSERT_EQ(request->error(), nullptr);
    EXPECT_EQ(files.contentsAtPath(stored("SessionStore", "json")), Data::fromString("{\"v\":1}"));
    EXPECT_TRUE(files.isExcludedFromBackup(stored("SessionStore", "json")));

    auto again = HttpRequest::requestWithURL(urlOf(server.url("/doc.json")), cache);
    again->setDownloadDestinationPath(destination);
    again->startSynchronous();
    EXPECT_TRUE(again->didUseCachedResponse());
    EXPECT_EQ(again->downloadDestinationPath(), stored("SessionStore", "json"));
}

TEST_F(HttpDownloadCacheTest, ClearSessionEmptiesTheDefaultCachesSessionStore)
{
    HttpRequest::setDefaultCache(cache);
    auto& files = FileManager::defaultManager();
    auto session = HttpRequest::requestWithURL(urlOf(server.url("/doc.json")));
    EXPECT_EQ(session->downloadCache(), cache);
    session->startSynchronous();
    auto permanent = HttpRequest::requestWithURL(urlOf(server.url("/index.php")));
    permanent->setCacheStoragePolicy(HttpCacheStoragePermanent);
    permanent->startSynchronous();
    ASSERT_TRUE(files.fileExistsAtPath(stored("SessionStore", "json")));

    HttpRequest::clearSession();
    EXPECT_FALSE(files.fileExistsAtPath(stored("SessionStore", "json")));
    EXPECT_TRUE(files.fileExistsAtPath(stored("PermanentStore", "html", "/index.php")));
    HttpRequest::setDefaultCache(nullptr);
}

TEST(HttpDownloadCacheShared, TheSharedCacheLivesInCaches)
{
    auto shared = HttpDownloadCache::sharedCache();
    EXPECT_EQ(shared, HttpDownloadCache::sharedCache());
    auto caches = FileManager::searchPathForDirectories(FileManager::Directory::Caches).at(0);
    EXPECT_EQ(shared->storagePath(), caches + "/HttpRequestCache");
    bool isDirectory = false;
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(caches + "/HttpRequestCache/PermanentStore",
                                                               isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(shared->defaultCachePolicy(), HttpCachePolicyAskServerWhenStale);
}

} // namespace
