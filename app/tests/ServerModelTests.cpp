// The server requests against loopback fixtures: the settings document (one exchange, status
// 200, a JSON object), the archive's date and the archive, the details requests with their
// answer shapes, and the failure rule (connection failures silent, "ErrorMessage" only where
// "artwork_update" is YES or absent), each handler on the thread it is promised on.
#include "app/AlertsModel.h"
#include "app/DeviceFamily.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/tests/ServerTestSupport.h"
#include "libs/http/HttpFormDataRequest.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using Foundation::Dictionary;
using Foundation::Value;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;
using namespace ServerTesting;

namespace {

class ServerModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        family = installRecordingFamily();
        ASSERT_TRUE(server.start());
        SettingsManager::setFixedServerURL(server.origin());
    }

    void answer(const std::string& method, const std::string& path, int status, std::string body,
                const std::string& contentType = "application/json; charset=utf-8")
    {
        server.on(method, path, [=](const ServerRequest&, HttpResponse& w) {
            w.status = status;
            w.setBody(body, contentType);
        });
    }

    void fetchSettings(Answer& answer)
    {
        model->requestAppInitializationSetitngs(answer.handler());
        ASSERT_TRUE(runMainUntil([&] { return answer.arrived(); }));
    }

    std::shared_ptr<RecordingFamily> family;
    HttpServer server;
    std::shared_ptr<ServerModel> model = std::make_shared<ServerModel>();
};

// ---- Settings document ----

TEST_F(ServerModelTest, TheSettingsDocumentIsAskedOnceEachTimeAndNeverTakenFromTheCache)
{
    int served = 0;
    server.on("GET", "/data/init.json", [&](const ServerRequest&, HttpResponse& w) {
        ++served;
        w.headers.set("Cache-Control", "max-age=3600");
        w.setBody("{\"srv\": \"http://127.0.0.1:1\", \"round\": " + std::to_string(served) + "}",
                  "application/json");
    });
    for (int round = 1; round <= 2; ++round) {
        Answer settings;
        fetchSettings(settings);
        ASSERT_TRUE(settings.response);
        EXPECT_EQ((*settings.response)["round"], Value(round));
        EXPECT_TRUE(settings.onMainThread);
        EXPECT_EQ(server.requestCount(), size_t(round));
    }
    EXPECT_EQ(server.lastRequest()->target, "/data/init.json");
}

TEST_F(ServerModelTest, OnlyAStatus200JsonObjectCountsAsSettings)
{
    struct Case {
        int status;
        std::string body;
        bool usable;
    };
    const Case cases[] = {
        {200, "{\"srv\": \"http://127.0.0.1:1\"}", true},
        {404, "{\"srv\": \"http://127.0.0.1:1\"}", false},
        {500, "", false},
        {200, "", false},
        {200, "<html>maintenance</html>", false},
        {200, "[{\"srv\": \"http://127.0.0.1:1\"}]", false},
        {200, "{\"srv\": \"\xff\xfe\"}", false},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        answer("GET", "/data/init.json", c.status, c.body);
        Answer settings;
        fetchSettings(settings);
        EXPECT_EQ(settings.response.has_value(), c.usable) << c.status << " " << c.body;
        EXPECT_TRUE(settings.onMainThread);
        EXPECT_EQ(server.requestCount(), 1u);
    }
    EXPECT_TRUE(family->messageList().empty());
}

TEST_F(ServerModelTest, SettingsAreReadWithTheRichMediaCodecsGrammarAndItsFailureLine)
{
    Testing::LogCapture log;
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    struct Case {
        std::string body;
        const char* refusal; // the trace's words in the log line, or null when usable
    };
    const Case cases[] = {
        // Members need no comma between them, nesting goes 512 levels deep, numbers are decimals.
        {"{\"srv\": \"http://127.0.0.1:1\" \"rate\": 0.1}", nullptr},
        {"{\"srv\": \"http://127.0.0.1:1\", \"rate\": 0.1, \"deep\": " + deep + "}", nullptr},
        {"{\"srv\": \"http://127.0.0.1:1\",}", "Trailing comma disallowed in object"},
        {"{\"srv\": 01}", "Leading 0 disallowed in number"},
    };
    for (const Case& c : cases) {
        log.clear();
        answer("GET", "/data/init.json", 200, c.body);
        Answer settings;
        fetchSettings(settings);
        EXPECT_EQ(settings.response.has_value(), c.refusal == nullptr) << c.body;
        std::string line;
        for (const std::string& logged : log.lines())
            if (logged.rfind("-JSONValue failed", 0) == 0)
                line = logged;
        if (c.refusal) {
            EXPECT_EQ(line.rfind("-JSONValue failed. Error trace is: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.refusal), std::string::npos) << line;
        } else {
            EXPECT_EQ(line, "");
            EXPECT_EQ((*settings.response)["rate"].decimalValue(),
                      Foundation::Decimal::fromMantissa(1, -1, false));
        }
    }
}

TEST_F(ServerModelTest, AnUnreachableSettingsServerGivesNothingSilently)
{
    server.stop();
    Answer settings;
    fetchSettings(settings);
    EXPECT_FALSE(settings.response);
    EXPECT_TRUE(settings.onMainThread);
    EXPECT_TRUE(family->messageList().empty());
}

// ---- Alerts ----

TEST_F(ServerModelTest, AlertsAreReadAsUTF8UnlessTheServerNamesAnotherCharset)
{
    const std::string text = "Внимание: новая серия";
    struct Case {
        std::string contentType;
        bool cp1251;
    };
    const Case cases[] = {{"application/json", false},
                          {"text/plain", false},
                          {"", false},
                          {"application/json; charset=windows-1251", true}};
    int id = 0;
    for (const Case& c : cases) {
        // Each round's alert has a new id, so the merge takes its text instead of keeping an old one.
        std::string body = Foundation::format("[{\"id\": %d, \"link\": \"\", \"text\": \"%@\"}]", ++id, text);
        answer("GET", "/data/alerts.json", 200,
               c.cp1251 ? *Foundation::encodeCharset(body, "windows-1251") : body, c.contentType);
        model->checkUpdateForAlerts();
        ASSERT_TRUE(runMainUntil([&] {
            auto alerts = AlertsModel::sharedModel()->appAlerts();
            return !alerts.empty() && alerts.front()->backendId() == id;
        })) << c.contentType;
        EXPECT_EQ(AlertsModel::sharedModel()->appAlerts().front()->text(), text) << c.contentType;
    }
}

// ---- Archive date ----

TEST_F(ServerModelTest, TheArchiveDateIsTheLastModifiedHeaderWhateverTheStatus)
{
    struct Case {
        int status;
        std::string lastModified;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {200, "Tue, 10 Dec 2024 08:00:00 GMT", "Tue, 10 Dec 2024 08:00:00 GMT"},
        {404, "Wed, 11 Dec 2024 08:00:00 GMT", "Wed, 11 Dec 2024 08:00:00 GMT"},
        {200, "", std::nullopt},
    };
    for (const Case& c : cases) {
        server.on("HEAD", "/data/data_ru.zip", [&](const ServerRequest&, HttpResponse& w) {
            w.status = c.status;
            if (!c.lastModified.empty())
                w.headers.set("Last-Modified", c.lastModified);
        });
        Answer date;
        model->requestUpdateFileModificationDate(date.handler());
        ASSERT_TRUE(runMainUntil([&] { return date.arrived(); }));
        // It answers on the URL connection's queue, not on the main thread.
        EXPECT_FALSE(date.onMainThread);
        std::optional<std::string> got;
        if (date.response)
            got = (*date.response)["last-modified"].string();
        EXPECT_EQ(got, c.expected) << c.status;
        EXPECT_EQ(server.lastRequest()->method, "HEAD");
    }
}

TEST_F(ServerModelTest, TheArchiveFollowsTheStoredBaseAndTheDataSetSwitch)
{
    auto settings = std::make_shared<SettingsManager>();
    AppDelegate::sharedDelegate()->setSettingsManager(settings);
    SettingsManager::storeSettings(Dictionary{{"srv", server.origin() + "/base"}, {"stat_2", 1}});
    ASSERT_TRUE(settings->shouldUseFakeAppData());
    server.onPrefix("*", "/base/data/", [](const ServerRequest&, HttpResponse& w) {
        w.headers.set("Last-Modified", "Tue, 10 Dec 2024 08:00:00 GMT");
        w.setBody("PK archive", "application/zip");
    });

    Answer date;
    model->requestUpdateFileModificationDate(date.handler());
    ASSERT_TRUE(runMainUntil([&] { return date.arrived(); }));
    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));

    std::vector<ServerRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].target, "/base/data/data_stat.zip");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/base/data/data_stat.zip");
}

TEST_F(ServerModelTest, AnUnreachableArchiveDateGivesNothing)
{
    server.stop();
    Answer date;
    model->requestUpdateFileModificationDate(date.handler());
    ASSERT_TRUE(runMainUntil([&] { return date.arrived(); }));
    EXPECT_FALSE(date.response);
}

// ---- Archive ----

TEST_F(ServerModelTest, TheArchiveIsSavedWholeAsAHiddenLibraryFileExcludedFromBackup)
{
    std::string zip = "PK\x03\x04" + std::string(100000, 'z');
    answer("GET", "/data/data_ru.zip", 200, zip, "application/zip");
    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));

    ASSERT_TRUE(archive.response);
    EXPECT_EQ(*archive.response, (Dictionary{{"lite_update", "ok"}}));
    EXPECT_TRUE(archive.onMainThread);
    std::string path = Foundation::Sandbox::libraryDirectory() + "/.update_lite.zip";
    EXPECT_EQ(ServerModel::archiveFilePath(), path);
    EXPECT_EQ(Foundation::Data::contentsOfFile(path), Foundation::Data::fromString(zip));
    EXPECT_TRUE(Foundation::FileManager::defaultManager().isExcludedFromBackup(path));
    EXPECT_EQ(server.lastRequest()->method, "GET");
    EXPECT_TRUE(server.lastRequest()->body.empty());
}

// An archive is bytes, whatever charset its answer names: bytes that text in that charset cannot
// hold do not make it refused.
TEST_F(ServerModelTest, AnArchiveLabelledWithATextCharsetIsStillSavedByteForByte)
{
    std::string zip = std::string("PK\x03\x04\x80\xff\xfe", 7) + std::string(1000, '\xc3');
    answer("GET", "/data/data_ru.zip", 200, zip, "application/zip; charset=utf-8");
    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));
    ASSERT_TRUE(archive.response);
    EXPECT_EQ(*archive.response, (Dictionary{{"lite_update", "ok"}}));
    EXPECT_EQ(Foundation::Data::contentsOfFile(ServerModel::archiveFilePath()),
              Foundation::Data::fromString(zip));
}

TEST_F(ServerModelTest, AnErrorPageIsNotSavedAsTheArchive)
{
    Foundation::Data previous = Foundation::Data::fromString("PK previous archive");
    ASSERT_TRUE(previous.writeToFile(ServerModel::archiveFilePath(), true));
    answer("GET", "/data/data_ru.zip", 404, "Not Found", "text/plain");
    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));
    EXPECT_FALSE(archive.response);
    EXPECT_EQ(Foundation::Data::contentsOfFile(ServerModel::archiveFilePath()), previous);
    std::vector<RecordingFamily::Message> messages = family->messageList();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, localized("ErrorMessage"));
}

TEST_F(ServerModelTest, AnArchiveThatCannotBeWrittenShowsTheErrorAndStillAsksForBackupExclusion)
{
    ASSERT_TRUE(Foundation::FileManager::defaultManager().createDirectoryAtPath(
        ServerModel::archiveFilePath(), true));
    answer("GET", "/data/data_ru.zip", 200, "PK\x03\x04 data", "application/zip");
    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));

    EXPECT_FALSE(archive.response);
    std::vector<RecordingFamily::Message> messages = family->messageList();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, localized("ErrorMessage"));
    EXPECT_EQ(messages[0].cancelButtonTitle, localized("Cancel"));
    EXPECT_TRUE(
        Foundation::FileManager::defaultManager().isExcludedFromBackup(ServerModel::archiveFilePath()));
    EXPECT_FALSE(family->offMainThread);
}

TEST_F(ServerModelTest, AnEmptyArchiveAnswerEndsWithNothingAndNoMessage)
{
    answer("GET", "/data/data_ru.zip", 200, "", "application/zip");
    Answer archive;
    model->requestLiteUpdate(archive.handler());
    ASSERT_TRUE(runMainUntil([&] { return archive.arrived(); }));
    EXPECT_FALSE(archive.response);
    EXPECT_TRUE(family->messageList().empty());
    EXPECT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(ServerModel::archiveFilePath()));
}

// ---- Details ----

enum class Details { ShowShown, ShowSilent, Episode };

void requestDetails(ServerModel& model, Details kind, ServerModel::ResponseHandler handler)
{
    if (kind == Details::Episode)
        model.requestEpisodeDetailsForTVShow(7, 2, 5, std::move(handler));
    else
        model.requestTVshowDetailsForId(7, 2, kind == Details::ShowShown, std::move(handler));
}

const char* nameOf(Details kind)
{
    return kind == Details::ShowShown    ? "show (errors shown)"
           : kind == Details::ShowSilent ? "show"
                                         : "episode";
}

TEST_F(ServerModelTest, DetailsAreBodilessPostsToTheirPaths)
{
    answer("POST", "/api/kelmora/rs/", 200, "{}");
    answer("POST", "/api/kelmora/e/", 200, "{}");
    for (Details kind : {Details::ShowShown, Details::Episode}) {
        Answer details;
        requestDetails(*model, kind, details.handler());
        ASSERT_TRUE(runMainUntil([&] { return details.arrived(); }));
    }
    std::vector<ServerRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/kelmora/rs/?id=7&season=2");
    EXPECT_EQ(requests[0].bodyLength, 0u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/kelmora/e/?h=7&u=2&y=5");
    EXPECT_EQ(requests[1].bodyLength, 0u);
}

TEST_F(ServerModelTest, AnswersBecomeDictionariesAndUnusableOnesAreShownOnlyWhereAsked)
{
    std::string cyrillic = *Foundation::encodeCharset("{\"description\": \"Сериал\"}", "windows-1251");
    struct Case {
        int status;
        std::string body;
        std::string contentType;
        std::optional<Value> expected;
        bool unusable; // shown to the user when the request asks for it
    };
    const Case cases[] = {
        {200, "{\"description\": \"d\"}", "application/json", Value(Dictionary{{"description", "d"}}), false},
        {200, "[1, 2]", "application/json", Value(Dictionary{{"data", Foundation::Array{1, 2}}}), false},
        // The status is not judged: an error status with a JSON object is an answer.
        {500, "{\"error\": 1}", "application/json", Value(Dictionary{{"error", 1}}), false},
        {200, cyrillic, "application/json; charset=windows-1251",
         Value(Dictionary{{"description", "Сериал"}}), false},
        // JSON is UTF-8 unless a charset says otherwise, whatever type the server labels it with.
        {200, "{\"description\": \"Сериал\"}", "application/json",
         Value(Dictionary{{"description", "Сериал"}}), false},
        {200, "{\"description\": \"Сериал\"}", "text/plain", Value(Dictionary{{"description", "Сериал"}}),
         false},
        {200, "{\"description\": \"Сериал\"}", "", Value(Dictionary{{"description", "Сериал"}}), false},
        {200, "<html>oops</html>", "text/html", std::nullopt, true},
        {200, "42", "application/json", std::nullopt, true},
        // An empty answer ends with nothing and nothing else, for every caller.
        {200, "", "application/json", std::nullopt, false},
    };
    for (Details kind : {Details::ShowShown, Details::ShowSilent, Details::Episode}) {
        for (const Case& c : cases) {
            answer("POST", "/api/kelmora/rs/", c.status, c.body, c.contentType);
            answer("POST", "/api/kelmora/e/", c.status, c.body, c.contentType);
            size_t before = family->messageList().size();
            Answer details;
            requestDetails(*model, kind, details.handler());
            ASSERT_TRUE(runMainUntil([&] { return details.arrived(); }));

            std::optional<Value> got;
            if (details.response)
                got = Value(*details.response);
            EXPECT_EQ(got, c.expected) << nameOf(kind) << ": " << c.body;
            EXPECT_TRUE(details.onMainThread);
            bool shown = c.unusable && kind == Details::ShowShown;
            EXPECT_EQ(family->messageList().size(), before + (shown ? 1 : 0))
                << nameOf(kind) << ": " << c.body;
        }
    }
    for (const auto& message : family->messageList())
        EXPECT_EQ(message.message, localized("ErrorMessage"));
}

TEST_F(ServerModelTest, ConnectionFailuresAreNeverShown)
{
    server.stop();
    std::vector<std::function<void(ServerModel::ResponseHandler)>> requests = {
        [&](auto h) { model->requestTVshowDetailsForId(7, 2, true, h); },
        [&](auto h) { model->requestTVshowDetailsForId(7, 2, false, h); },
        [&](auto h) { model->requestEpisodeDetailsForTVShow(7, 2, 5, h); },
        [&](auto h) { model->requestLiteUpdate(h); },
    };
    for (const auto& request : requests) {
        Answer answer;
        request(answer.handler());
        ASSERT_TRUE(runMainUntil([&] { return answer.arrived(); }));
        EXPECT_FALSE(answer.response);
        EXPECT_TRUE(answer.onMainThread);
    }
    EXPECT_TRUE(family->messageList().empty());
}

TEST_F(ServerModelTest, TheStoredBaseIsNeverReadAsAFormat)
{
    SettingsManager::storeSettings(Dictionary{{"srv", server.origin() + "/p%25d%25@"}});
    answer("POST", "/p%25d%25@/api/kelmora/rs/", 200, "{\"ok\": 1}");
    Answer details;
    model->requestTVshowDetailsForId(7, 2, true, details.handler());
    ASSERT_TRUE(runMainUntil([&] { return details.arrived(); }));
    ASSERT_TRUE(details.response);
    EXPECT_EQ(server.lastRequest()->target, "/p%25d%25@/api/kelmora/rs/?id=7&season=2");
}

TEST_F(ServerModelTest, TheFormRequestCopiesEveryPairWithAValue)
{
    auto form = HttpFormDataRequest::requestWithURL(Foundation::URL::fromString(server.url("/form")));
    ServerModel::addPostValuesFromDictionary(Dictionary{{"a", "1"}, {"skip", Value()}, {"b", 2}}, form);
    std::optional<Foundation::Array> values = form->postData();
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 2u);
    EXPECT_EQ((*values)[0], Value(Dictionary{{"key", "a"}, {"value", "1"}}));
    EXPECT_EQ((*values)[1]["key"], Value("b"));
}

// ---- Time-outs ----

class ServerModelTimeOutTest : public ServerModelTest {
protected:
    void SetUp() override
    {
        ServerModelTest::SetUp();
        server.onPrefix("*", "/", [](const ServerRequest&, HttpResponse& w) { w.stall(); });
    }

    // Starts the request, lets the server see it, then moves past the 20-second time-out.
    void timeOut(const std::function<void()>& start, const std::function<bool()>& done, size_t requests = 1)
    {
        server.clearRequests();
        start();
        ASSERT_TRUE(server.waitForRequests(requests, std::chrono::seconds(10)));
        settleMain(std::chrono::milliseconds(100));
        clock.advance(19);
        settleMain(std::chrono::milliseconds(200));
        ASSERT_FALSE(done());
        clock.advance(2);
        ASSERT_TRUE(runMainUntil(done));
    }

    Testing::ManualClock clock;
};

TEST_F(ServerModelTimeOutTest, ATimedOutArchiveOrShownDetailsRequestShowsTheErrorOthersStaySilent)
{
    struct Case {
        std::function<void(ServerModel::ResponseHandler)> start;
        bool shown;
    };
    const Case cases[] = {
        {[&](auto h) { model->requestLiteUpdate(h); }, true},
        {[&](auto h) { model->requestTVshowDetailsForId(7, 2, true, h); }, true},
        {[&](auto h) { model->requestTVshowDetailsForId(7, 2, false, h); }, false},
        {[&](auto h) { model->requestEpisodeDetailsForTVShow(7, 2, 5, h); }, false},
    };
    for (const Case& c : cases) {
        size_t before = family->messageList().size();
        Answer answer;
        timeOut([&] { c.start(answer.handler()); }, [&] { return answer.arrived(); });
        EXPECT_FALSE(answer.response);
        EXPECT_TRUE(answer.onMainThread);
        EXPECT_EQ(family->messageList().size(), before + (c.shown ? 1 : 0));
    }
}

TEST_F(ServerModelTimeOutTest, WithoutAHandlerAFailureShowsNothing)
{
    // A silent request started after it times out no earlier, so once its handler has run the
    // handler-less one has failed too.
    Answer later;
    timeOut(
        [&] {
            model->requestTVshowDetailsForId(7, 2, true, nullptr);
            model->requestTVshowDetailsForId(7, 3, false, later.handler());
        },
        [&] { return later.arrived(); }, 2);
    settleMain();
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_TRUE(family->messageList().empty());
}

} // namespace
