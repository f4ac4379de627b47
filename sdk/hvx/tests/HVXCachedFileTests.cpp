#include "sdk/hvx/bridge/HVXAdURLStash.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXCachedFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/String.h"
#include "platform/network/URLError.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

using namespace std::chrono_literals;

class FileRecorder : public HVXCachedFileDelegate {
public:
    ErrorPtr cachedFileShouldRedirectToURL(HVXCachedFile&, const URL& url) override
    {
        redirects.push_back(url.absoluteString());
        return refuseRedirects ? Error::create("test", 7) : nullptr;
    }
    void cachedFileDownloadDidEnd(HVXCachedFile&) override { ++ended; }
    void cachedFileDownloadDidFail(HVXCachedFile&, const ErrorPtr& error) override
    {
        ++failed;
        lastError = error;
    }

    bool refuseRedirects = false;
    std::vector<std::string> redirects;
    int ended = 0;
    int failed = 0;
    ErrorPtr lastError;
};

bool waitForFile(const std::function<bool()>& done)
{
    return RunLoop::main().runUntil(done, 10s);
}

TEST(HVXCachedFileTest, NamesTheFileByTheMD5OfTheURLUnderItsHost)
{
    struct Case {
        const char* url;
        const char* folder;
        const char* name; // md5 of the URL text
    } cases[] = {
        {"https://static.example/mads/static/sdk/native/sdk-core-v40.js", "static.example",
         "922a739fed818577c6b5efddf55cdfd2"},
        {"file:///script.js", "@local", "60ffe59137d6740c410849f9295938ce"},
    };
    for (const Case& c : cases) {
        HVXCachedFile file({}, URL::fromString(c.url));
        std::string path = file.filePath();
        std::string folder = Sandbox::cachesDirectory() + "/" + c.folder + "/";
        ASSERT_TRUE(path.starts_with(folder)) << path;
        EXPECT_EQ(path.substr(folder.size()), c.name) << c.url;
    }
    // Two URLs whose texts collide under a 32-bit string hash still get files of their own.
    HVXCachedFile a({}, URL::fromString("https://h.example/Aa")),
        b({}, URL::fromString("https://h.example/BB"));
    EXPECT_NE(a.filePath(), b.filePath());
}

TEST(HVXCachedFileTest, SavesA200DatedByTheServerAndFailsOtherStatusesAndRefusedRedirects)
{
    Testing::HttpServer server;
    int status = 200;
    server.on("GET", "/script.js", [&](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.status = status;
        response.headers.set("Last-Modified", "Sun, 01 Sep 2013 10:00:00 GMT");
        if (status == 200)
            response.setBody("var x = 1;", "application/javascript");
    });
    server.on("GET", "/moved", [&](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.status = 302;
        response.headers.set("Location", server.url("/script.js"));
    });
    ASSERT_TRUE(server.start());

    auto recorder = std::make_shared<FileRecorder>();
    auto file = std::make_shared<HVXCachedFile>(recorder, URL::fromString(server.url("/script.js")));
    file->validate();
    file->validate(); // one download at a time
    ASSERT_TRUE(waitForFile([&] { return recorder->ended == 1; }));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(file->contentAsString(), "var x = 1;");
    EXPECT_EQ(file->fileModificationDate(), "Sun, 01 Sep 2013 10:00:00");
    EXPECT_FALSE(server.lastRequest()->headers.has("If-Modified-Since"));

    status = 500;
    file->validate();
    ASSERT_TRUE(waitForFile([&] { return recorder->failed == 1; }));
    EXPECT_EQ(recorder->lastError, nullptr);
    EXPECT_EQ(server.lastRequest()->headers.get("If-Modified-Since"), "Sun, 01 Sep 2013 10:00:00");
    EXPECT_EQ(file->contentAsString(), "var x = 1;"); // the copy stays

    recorder->refuseRedirects = true;
    auto moved = std::make_shared<HVXCachedFile>(recorder, URL::fromString(server.url("/moved")));
    moved->validate();
    ASSERT_TRUE(waitForFile([&] { return recorder->failed == 2; }));
    ASSERT_TRUE(recorder->lastError);
    EXPECT_EQ(recorder->lastError->code(), 7);
    EXPECT_EQ(recorder->redirects, std::vector<std::string>{server.url("/script.js")});
    EXPECT_FALSE(moved->fileExists());

    file->invalidate();
    EXPECT_FALSE(file->fileExists());
}

// A server date after now would be sent back as "If-Modified-Since" for ever, so that no newer
// script could ever be newer than it: the file is dated now instead, and the next revalidation
// fetches a script published since.
TEST(HVXCachedFileTest, AServerDateAfterNowDatesTheFileNowSoANewerScriptIsFetched)
{
    Testing::ManualClock clock; // now: Tue, 14 Nov 2023 22:13:20
    Testing::HttpServer server;
    std::string script = "var v = 1;", modified = "Sat, 01 Sep 2446 10:00:00 GMT";
    server.on("GET", "/script.js", [&](const Testing::HttpRequest& request, Testing::HttpResponse& response) {
        auto dateOf = [](const std::string& text) {
            std::lock_guard lock(HVXCachedFile::formatterLock());
            return HVXCachedFile::formatterForHTTPDate().dateFromString(
                trim(text.substr(0, text.find("GMT"))));
        };
        auto since = dateOf(request.headers.get("If-Modified-Since"));
        auto current = dateOf(modified);
        if (since && current && since->timeIntervalSince1970() >= current->timeIntervalSince1970()) {
            response.status = 304;
            return;
        }
        response.headers.set("Last-Modified", modified);
        response.setBody(script, "application/javascript");
    });
    ASSERT_TRUE(server.start());

    auto recorder = std::make_shared<FileRecorder>();
    auto file = std::make_shared<HVXCachedFile>(recorder, URL::fromString(server.url("/script.js")));
    file->validate();
    ASSERT_TRUE(waitForFile([&] { return recorder->ended == 1; }));
    EXPECT_EQ(file->fileModificationDate(), "Tue, 14 Nov 2023 22:13:20");

    clock.advance(24 * 3600);
    script = "var v = 2;";
    modified = "Wed, 15 Nov 2023 08:00:00 GMT";
    file->validate();
    ASSERT_TRUE(waitForFile([&] { return recorder->ended == 2; }));
    EXPECT_EQ(server.lastRequest()->headers.get("If-Modified-Since"), "Tue, 14 Nov 2023 22:13:20");
    EXPECT_EQ(file->contentAsString(), "var v = 2;");
    EXPECT_EQ(file->fileModificationDate(), "Wed, 15 Nov 2023 08:00:00");
}

class BoundedFileRecorder : public HVXCachedFileDelegate {
public:
    void cachedFileDownloadDidEnd(HVXCachedFile&) override { ++ended; }
    void cachedFileDownloadDidFail(HVXCachedFile&, const ErrorPtr& e) override
    {
        ++failed;
        error = e;
    }
    int ended = 0;
    int failed = 0;
    ErrorPtr error;
};

class HVXCachedFileHostileTest : public testing::TestWithParam<Testing::HostileCase> {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    Testing::HttpServer server;
};

// The core script's file (and a ping's) keeps its older copy when the answer is hostile; the
// delegate hears the platform's error, so the controller serves the older copy.
TEST_P(HVXCachedFileHostileTest, TheCachedFileKeepsItsOlderCopyAndHearsTheLimitsError)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::serveHostile(server, "/sdk-core.js", hostile.answer, "application/javascript");
    auto recorder = std::make_shared<BoundedFileRecorder>();
    auto file = std::make_shared<HVXCachedFile>(recorder, URL::fromString(server.url("/sdk-core.js")));
    FileManager::defaultManager().createDirectoryAtPath(deletingLastPathComponent(file->filePath()), true,
                                                        nullptr);
    ASSERT_TRUE(Data::fromString("var older = 1;").writeToFile(file->filePath(), true));

    Testing::HostileRun run(hostile);
    file->validate();
    ASSERT_TRUE(
        run.waitUntil([&] { return recorder->failed + recorder->ended > 0; }, HVXCachedFile::TotalTimeLimit));
    EXPECT_EQ(recorder->ended, 0);
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), URLErrorDomain);
    EXPECT_EQ(recorder->error->code(), hostile.errorCode);
    EXPECT_EQ(file->contentAsString(), "var older = 1;");
    EXPECT_FALSE(file->isDownloading());
    run.expectWithin(32, 0.1, std::string("core script: ") + hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, HVXCachedFileHostileTest, testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

TEST(HVXNotificationTest, ReadsGmsgURLs)
{
    struct Case {
        const char* url;
        const char* name; // nullptr: no message
        std::vector<std::pair<std::string, std::string>> parameters;
    } cases[] = {
        {"gmsg://x/loadAdURL?request_id=1&url=https%3A%2F%2Fa.example%2Fb%3Fc%3Dd%26e",
         "loadAdURL",
         {{"request_id", "1"}, {"url", "https://a.example/b?c=d&e"}}},
        {"GMSG://any/log?string=a%20b+c", "log", {{"string", "a b+c"}}},
        {"gmsg://x/m?a=1;;b=2&&a=3", "m", {{"a", "3"}, {"b", "2"}}},
        {"gmsg://x/m?a=b=c&d&e=%C3&Key=v", "m", {{"Key", "v"}}},
        {"gmsg://x/m?a=b%3Dc", "m", {{"a", "b=c"}}},
        {"gmsg://x/", nullptr, {}},
        {"gmsg://x", nullptr, {}},
        {"https://x/loadAdURL?request_id=1", nullptr, {}},
    };
    for (const Case& c : cases) {
        auto message = HVXNotification::notificationFromURL(URL::fromString(c.url));
        ASSERT_EQ(bool(message), c.name != nullptr) << c.url;
        if (!message)
            continue;
        EXPECT_EQ(message->name(), c.name) << c.url;
        EXPECT_EQ(message->parameters().size(), c.parameters.size()) << c.url;
        for (const auto& [key, value] : c.parameters)
            EXPECT_EQ(message->parameters()[key].stringValue(), value) << c.url << " " << key;
    }
}

TEST(HVXAdURLStashTest, PageURLsAndReferersMeetInTheirCanonicalForm)
{
    struct Case {
        const char* url;
        const char* canonical;
    } cases[] = {
        {"http://ads.example/page/", "http://ads.example:80/page"},
        {"http://ads.example:80/page#top", "http://ads.example:80/page"},
        {"https://ads.example/a/#b", "https://ads.example:80/a"},
        {"http://ads.example:8080/page/#x", "http://ads.example:8080/page"},
        {"file:///tmp/page.html", "file:///tmp/page.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HVXAdURLStash::canonicalURLForURL(URL::fromString(c.url))->absoluteString(), c.canonical)
            << c.url;

    auto view = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    EXPECT_FALSE(HVXAdURLStash::hasStashedURLs());
    view->loadHTMLString("<p>ad</p>", URL::fromString("http://ads.example/page/"));
    EXPECT_EQ(HVXAdURLStash::viewForURL(URL::fromString("http://ads.example:80/page#x")), view);
    EXPECT_EQ(HVXAdURLStash::viewForURL(URL::fromString("http://ads.example:8080/page")), nullptr);
    view->loadHTMLString("<p>ad</p>", URL::fromString("http://ads.example/other"));
    EXPECT_EQ(HVXAdURLStash::viewForURL(URL::fromString("http://ads.example/page")), nullptr);
    view.reset();
    EXPECT_FALSE(HVXAdURLStash::hasStashedURLs());
}

} // namespace
