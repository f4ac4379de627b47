#include "demo/DemoServer.h"
#include "demo/VideoFile.h"
#include "demo/VideoSite.h"
#include "libs/json/JsonParsing.h"
#include "libs/zip/ZipWrapper.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/HostTable.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

using namespace Foundation;
using Demo::Catalogue;
using Demo::DemoServer;
using Testing::TestEnvironment;

namespace {

struct Answer {
    int status = 0;
    std::string body;
    std::optional<std::string> charset;
    std::shared_ptr<HTTPURLResponse> response;
    std::string header(std::string_view name) const
    {
        return response ? response->valueForHTTPHeaderField(name).value_or("") : "";
    }
};

// Through the application's own URL loading, so what passes here is what the application sees.
Answer fetch(const std::string& url, const std::string& method = "GET",
             const std::vector<std::pair<std::string, std::string>>& headers = {},
             const std::optional<std::string>& sent = std::nullopt)
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    request->setHTTPMethod(method);
    if (sent)
        request->setHTTPBody(Data::fromString(*sent));
    for (const auto& [name, value] : headers)
        request->setValue(value, name);
    URLResponsePtr response;
    ErrorPtr error;
    std::optional<Data> body = URLConnection::sendSynchronousRequest(request, &response, &error);
    Answer answer;
    answer.response = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    EXPECT_TRUE(answer.response) << method << " " << url << ": "
                                 << (error ? error->localizedDescription() : "");
    if (answer.response) {
        answer.status = answer.response->statusCode();
        answer.charset = answer.response->textEncodingName();
    }
    if (body)
        answer.body = body->toString();
    return answer;
}

// The address cut of the application's page parse: from 13 characters after the first
// "<source src=" to the first ".mp4", the size tag swapped, backslashes removed.
std::vector<std::string> candidates(const std::string& page)
{
    size_t marker = page.find("<source src="), end = page.find(".mp4");
    if (marker == std::string::npos || end == std::string::npos || end < marker + 13)
        return {};
    std::string address = page.substr(marker + 13, end - marker - 9);
    std::vector<std::string> result;
    for (const char* tag : {"240", "360", "480", "720"}) {
        std::string c = address;
        c.replace(c.size() - 7, 3, tag);
        c.erase(std::remove(c.begin(), c.end(), '\\'), c.end());
        result.push_back(c);
    }
    return result;
}

// Digits where the shape has '0', letters where it has 'a', the shape's own character elsewhere.
bool hasShape(const std::string& text, std::string_view shape)
{
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        bool ok = shape[i] == '0'   ? std::isdigit(uint8_t(text[i])) != 0
                  : shape[i] == 'a' ? std::isalpha(uint8_t(text[i])) != 0
                                    : text[i] == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

constexpr std::string_view HttpDateShape = "aaa, 00 aaa 0000 00:00:00 GMT";

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addresses =
            Testing::startDemoPeer(server, {.shows = 40, .seed = 7}).value_or(DemoServer::Addresses{});
        ASSERT_TRUE(server.isRunning());
    }
    void TearDown() override { CFNetwork::TrustSettings::setExtraTrustedCAFiles({}); }

    std::string url(const std::string& path) const { return addresses.baseURL + "/" + path; }

    Value json(const std::string& path, const std::string& method = "GET")
    {
        Answer answer = fetch(url(path), method);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.header("Content-Type"), "application/json; charset=utf-8") << path;
        return JSONValue(answer.body);
    }

    // The catalogue archive unpacked; the three documents parsed, by name.
    std::map<std::string, Value> unpackArchive(const std::string& path)
    {
        Answer answer = fetch(url(path));
        EXPECT_EQ(answer.status, 200);
        std::string folder = TestEnvironment::makeTempDir("unpacked");
        EXPECT_TRUE(Data::fromString(answer.body).writeToFile(folder + "/archive.zip", true));
        ZipWrapper zip;
        EXPECT_TRUE(zip.UnzipOpenFile(folder + "/archive.zip"));
        EXPECT_TRUE(zip.UnzipFileTo(folder + "/out", true));
        zip.UnzipCloseFile();
        std::map<std::string, Value> documents;
        for (const char* name : {"cats.json", "tv_lite.json", "news_tv.json"}) {
            std::optional<Data> text = Data::contentsOfFile(folder + "/out/" + name);
            EXPECT_TRUE(text) << name;
            documents[name] = text ? JSONValue(*text) : Value();
        }
        return documents;
    }

    DemoServer server;
    DemoServer::Addresses addresses;
};

// The server's data folder (its archives and keys): one it made for itself, in the temporary
// folder, goes with its stop; one it was given stays.
TEST(DemoServerFolder, AFolderTheServerMadeGoesWithItsStopAndOneItWasGivenStays)
{
    for (bool given : {false, true}) {
        SCOPED_TRACE(given ? "given" : "made");
        DemoServer server;
        DemoServer::Options options;
        options.shows = 5;
        if (given)
            options.dataDir = TestEnvironment::makeTempDir("given");
        ASSERT_TRUE(server.start(options));
        const std::string folder = server.dataDir();
        EXPECT_TRUE(std::filesystem::exists(folder + "/ca.pem"));
        server.stop();
        EXPECT_EQ(std::filesystem::exists(folder), given);
    }
}

TEST_F(DemoServerTest, SettingsDocumentHoldsEveryKeyWithItsKind)
{
    Value settings = json("data/init.json");
    ASSERT_TRUE(settings.isDictionary());
    EXPECT_EQ(settings["srv"].stringValue(), addresses.baseURL);
    auto isText = [](const Value& v) { return v.isString() && !v.string().empty(); };
    auto isBoolean = [](const Value& v) { return v.isBool(); };
    const std::vector<std::pair<const char*, std::function<bool(const Value&)>>> expected = {
        {"srv", isText},
        {"stat_2", [](const Value& v) { return v.isInteger() && !v.boolValue(); }},
        {"click_please", isBoolean},
        {"ipad_network", [](const Value& v) { return v.isString() && v.string() == "pexora"; }},
        {"iphone_network", [](const Value& v) { return v.isString() && v.string() == "tamblet"; }},
        {"pexora_320_id", isText},
        {"pexora_468_id", isText},
        {"pexora_728_id", isText},
        {"tamblet_app_id", isText},
        {"tamblet_ipad_banner_unit", isText},
        {"tamblet_iphone_banner_unit", isText},
        {"cadrelle_ipad_id", isText},
        {"cadrelle_iphone_id", isText},
        {"fullscreen_enabled", isBoolean},
        {"fullscreen_network", isText},
        {"fullscreen_interval", [](const Value& v) { return v.isInteger() && v.intValue() > 0; }},
    };
    for (const auto& [key, check] : expected)
        EXPECT_TRUE(check(settings[key])) << key << " = " << settings[key].description();
}

// The three network keys of a settings document (or of the switch's answer), in the order
// ipad, iphone, fullscreen.
std::vector<std::string> networksOf(const Value& document)
{
    return {document["ipad_network"].stringValue(), document["iphone_network"].stringValue(),
            document["fullscreen_network"].stringValue()};
}

TEST_F(DemoServerTest, TheAdNetworksSwitchNamesItsNetworksInTheNextSettingsDocumentAndNothingElse)
{
    using Names = std::vector<std::string>;
    const Names defaults = {"pexora", "tamblet", "tamblet"};
    Testing::LogCapture capture;
    Answer switched = fetch(url("_demo/ad_networks"), "POST", {}, "iphone=cadrelle&fullscreen=cadrelle\n");
    ASSERT_EQ(switched.status, 200) << switched.body;
    EXPECT_EQ(switched.header("Content-Type"), "application/json; charset=utf-8");
    const Names chosen = {"pexora", "cadrelle", "cadrelle"};
    EXPECT_EQ(networksOf(JSONValue(switched.body)), chosen);
    Value settings = json("data/init.json");
    EXPECT_EQ(networksOf(settings), chosen);
    EXPECT_EQ(settings["srv"].stringValue(), addresses.baseURL);
    EXPECT_TRUE(capture.contains("demo: ad networks ipad pexora, iphone cadrelle, fullscreen cadrelle"));
    EXPECT_EQ(server.adNetworks().iphone, "cadrelle");

    // A body with one wrong pair changes nothing, not even its right pairs.
    for (const char* wrong : {"ipad=tamblet&tv=cadrelle", "ipad", "ipad=", "ipad=tam blet", "ipad=\"x\"",
                              "iPad=tamblet", "ipad=cadrelle&"}) {
        Answer refused = fetch(url("_demo/ad_networks"), "POST", {}, std::string(wrong));
        EXPECT_EQ(refused.status, 400) << wrong;
        EXPECT_EQ(refused.header("Content-Type"), "text/plain; charset=utf-8") << wrong;
    }
    EXPECT_EQ(networksOf(json("data/init.json")), chosen);
    EXPECT_EQ(capture.count("demo: ad networks"), 1u);

    // An empty body: the networks the server started with.
    Answer reset = fetch(url("_demo/ad_networks"), "POST", {}, std::string());
    EXPECT_EQ(reset.status, 200);
    EXPECT_EQ(networksOf(json("data/init.json")), defaults);
    server.setAdNetworks({.ipad = "cadrelle"});
    EXPECT_EQ(networksOf(json("data/init.json")), (Names{"cadrelle", "tamblet", "tamblet"}));
}

// Every switch that refuses a body answers 400 with one line naming the values it takes, which
// is what --demo-switch prints (never an empty answer).
TEST_F(DemoServerTest, ARefusedSwitchNamesTheValuesItTakes)
{
    struct Case {
        std::string path;
        std::string body;
        std::vector<std::string> named; // what the answer names, among what the switch takes
    };
    const Case cases[] = {
        {"/_demo/ad_networks", "tv=cadrelle", {"ipad=NAME", "iphone=NAME", "fullscreen=NAME"}},
        {"/_demo/zorvel/status", "99", {"HTTP status from 100 to 599"}},
        {"/_demo/drovane/status", "ok", {"STATUS [BODY]", "100 to 599"}},
        {"/_demo/hvx/script", "five", {"bump", "garbage", "100 to 599"}},
        {"/_demo/hvx/ad/slot", "not an answer", {"STATUS\\nName: value"}},
        {"/_demo/hvx/mediation/slot", "sideways", {"waterfall, own-ad or own-extras"}},
        {"/_demo/bekloft/offer", "[1]", {"JSON object"}},
        {"/_demo/bekloft/status", "42", {"100 to 599"}},
        {"/_demo/bekloft/status", "404xyz", {"100 to 599"}},
        {"/_demo/bekloft/valid", "2", {"0 or 1"}},
        {"/_demo/bekloft/valid", "banana", {"0 or 1"}},
        {"/_demo/tamblet/next/sessions", "500", {"session, fetch", "200 to 599", "broken"}},
        {"/_demo/tamblet/next/fetch", "99", {"200 to 599"}},
        {"/_demo/tamblet/ads", "video", {"native, web or markup"}},
        {"/_demo/cadrelle/creative", "nosuch", {"a creative's name: ", "expand", "inject-frame"}},
        {"/_demo/cadrelle/next/ad", "banner-x", {"a creative's name (", "201 to 599"}},
        {"/_demo/cadrelle/next/handshake", "200", {"201 to 599", "broken"}},
        {"/_demo/cadrelle/position", "middle", {"top-left", "bottom-right"}},
        {"/_demo/cadrelle/iad", "maybe", {"on or off"}},
        {"/_demo/zorvelads/next/ads", "200", {"201 to 599", "checksum, empty, truncated, or nothing"}},
        {"/_demo/zorvelads/next/adlog", "x", {"truncated, failure, or nothing"}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(server.postSwitch(c.path, c.body, &error)) << c.path;
        EXPECT_EQ(error.rfind(c.path + " answered 400: the switch takes ", 0), 0u) << error;
        for (const std::string& word : c.named)
            EXPECT_NE(error.find(word), std::string::npos) << c.path << ": " << error << " lacks " << word;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    Answer refused = fetch(url("_demo/tamblet/ads"), "POST", {}, std::string("video"));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(refused.body, "the switch takes native, web or markup\n");
}

TEST_F(DemoServerTest, AlertsDocumentIsAnArrayOfAlertsWithLinksTheServerAnswers)
{
    Value alerts = json("data/alerts.json");
    ASSERT_TRUE(alerts.isArray());
    ASSERT_FALSE(alerts.array().empty());
    for (const Value& alert : alerts.array()) {
        EXPECT_TRUE(alert["id"].isInteger());
        EXPECT_TRUE(alert["text"].isString() && !alert["text"].string().empty());
        ASSERT_TRUE(alert["link"].isString());
        EXPECT_EQ(fetch(alert["link"].string()).status, 200);
    }
}

TEST_F(DemoServerTest, ArchiveUnpacksIntoTheThreeDocumentsOfTheImport)
{
    std::map<std::string, Value> documents = unpackArchive("data/data_ru.zip");
    const Value& genres = documents["cats.json"];
    ASSERT_TRUE(genres.isDictionary());
    for (const auto& [key, name] : genres.dictionary()) {
        EXPECT_FALSE(key.empty());
        EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos) << key;
        EXPECT_TRUE(name.isString() && !name.string().empty());
    }

    const Value& shows = documents["tv_lite.json"];
    ASSERT_TRUE(shows.isArray());
    ASSERT_EQ(shows.count(), 40u);
    std::set<int64_t> ids;
    int inactive = 0, zeroSeasons = 0;
    std::string allTitles;
    for (const Value& show : shows.array()) {
        ASSERT_TRUE(show.isDictionary());
        EXPECT_TRUE(show["id"].isInteger());
        ids.insert(show["id"].integerValue());
        ASSERT_TRUE(show["active"].isInteger());
        EXPECT_TRUE(show["active"].intValue() == 0 || show["active"].intValue() == 1);
        inactive += show["active"].intValue() == 0;
        EXPECT_TRUE(show["title"].isString() && !show["title"].string().empty());
        allTitles += show["title"].string();
        EXPECT_TRUE(show["poster"].isString());
        EXPECT_TRUE(show["rating"].isNumber() && !show["rating"].isBool());
        EXPECT_TRUE(show["seasons"].isInteger() && show["seasons"].intValue() >= 1);
        ASSERT_TRUE(show["zero_season"].isBool());
        zeroSeasons += show["zero_season"].boolValue();
        ASSERT_TRUE(show["cats"].isString());
        for (const std::string& genre : componentsSeparatedByString(show["cats"].string(), "#"))
            EXPECT_TRUE(genres.dictionary().contains(genre)) << genre;
    }
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_GT(inactive, 0);
    EXPECT_GT(zeroSeasons, 0);
    EXPECT_TRUE(containsString(allTitles, "ё"));
    EXPECT_TRUE(containsString(allTitles, "й"));

    const Value& news = documents["news_tv.json"];
    ASSERT_TRUE(news.isArray());
    ASSERT_FALSE(news.array().empty());
    for (const Value& item : news.array()) {
        EXPECT_TRUE(ids.count(item["id"].integerValue())) << item.description();
        ASSERT_TRUE(item["date"].isString());
        EXPECT_TRUE(hasShape(item["date"].string(), "0000-00-00")) << item["date"].string();
        EXPECT_TRUE(item["text"].isString() && !item["text"].string().empty());
    }

    // The other data set is a catalogue of its own, numbered after this one.
    std::map<std::string, Value> stat = unpackArchive("data/data_stat.zip");
    ASSERT_TRUE(stat["tv_lite.json"].isArray());
    ASSERT_FALSE(stat["tv_lite.json"].array().empty());
    for (const Value& show : stat["tv_lite.json"].array())
        EXPECT_GT(show["id"].integerValue(), *ids.rbegin());
}

TEST_F(DemoServerTest, LastModifiedStaysUntilTheDataChanges)
{
    Answer head = fetch(url("data/data_ru.zip"), "HEAD");
    ASSERT_EQ(head.status, 200);
    std::string date = head.header("Last-Modified");
    EXPECT_TRUE(hasShape(date, HttpDateShape)) << date;
    EXPECT_EQ(fetch(url("data/data_ru.zip"), "HEAD").header("Last-Modified"), date);
    Answer get = fetch(url("data/data_ru.zip"));
    EXPECT_EQ(get.header("Last-Modified"), date);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(get.body.size()));
    EXPECT_NE(fetch(url("data/data_stat.zip"), "HEAD").header("Last-Modified"), date);
    size_t newsBefore = unpackArchive("data/data_ru.zip")["news_tv.json"].count();

    Value bumped = json("_demo/bump", "POST");
    EXPECT_EQ(bumped["revision"].intValue(), 1);
    std::string newer = fetch(url("data/data_ru.zip"), "HEAD").header("Last-Modified");
    EXPECT_TRUE(hasShape(newer, HttpDateShape)) << newer;
    EXPECT_NE(newer, date);
    EXPECT_EQ(bumped["last_modified"].stringValue(), newer);
    EXPECT_EQ(unpackArchive("data/data_ru.zip")["news_tv.json"].count(), newsBefore + 1);

    EXPECT_EQ(server.bumpCatalogue(), 2);
    EXPECT_NE(fetch(url("data/data_ru.zip"), "HEAD").header("Last-Modified"), newer);
}

TEST_F(DemoServerTest, LastModifiedFollowsTheCatalogueNotTheAddress)
{
    std::string date = fetch(url("data/data_ru.zip"), "HEAD").header("Last-Modified");
    // The same catalogue served again on other ports; then another catalogue.
    struct Case {
        uint64_t seed;
        bool sameDate;
    };
    for (Case c : {Case{7, true}, Case{8, false}}) {
        DemoServer other;
        DemoServer::Options options;
        options.shows = 40;
        options.seed = c.seed;
        options.dataDir = TestEnvironment::makeTempDir("other");
        std::string error;
        auto started = other.start(options, &error);
        ASSERT_TRUE(started) << error;
        ASSERT_NE(started->baseURL, addresses.baseURL);
        EXPECT_EQ(other.port(), std::stoi(started->baseURL.substr(started->baseURL.rfind(':') + 1)));
        std::string otherDate = fetch(started->baseURL + "/data/data_ru.zip", "HEAD").header("Last-Modified");
        EXPECT_EQ(otherDate == date, c.sameDate) << c.seed << ": " << otherDate << " against " << date;
    }
}

TEST_F(DemoServerTest, ShowDetailsListTheSeasonsEpisodes)
{
    const Catalogue::Show* withZero = nullptr;
    for (const Catalogue::Show& show : server.catalogue().shows())
        if (show.zeroSeason && !withZero)
            withZero = &show;
    ASSERT_TRUE(withZero);
    std::string base = "api/kelmora/rs/?id=" + std::to_string(withZero->id) + "&season=";

    Value season1 = json(base + "1", "POST");
    ASSERT_TRUE(season1.isDictionary());
    EXPECT_TRUE(season1["description"].isString() && !season1["description"].string().empty());
    EXPECT_TRUE(season1["banner"].isString());
    ASSERT_TRUE(season1["titles"].isDictionary());
    ASSERT_TRUE(season1["thumbs"].isDictionary());
    EXPECT_EQ(season1["titles"].dictionary().keys(), season1["thumbs"].dictionary().keys());
    EXPECT_EQ(season1["thumbs"].count(), withZero->season(1)->episodes.size());
    for (const auto& [number, still] : season1["thumbs"].dictionary())
        EXPECT_EQ(fetch(still.string()).header("Content-Type"), "image/png") << number;

    // Season 0 comes as one-element lists: episode 0.
    Value season0 = json(base + "0", "POST");
    ASSERT_TRUE(season0["thumbs"].isArray());
    ASSERT_TRUE(season0["titles"].isArray());
    EXPECT_EQ(season0["thumbs"].count(), 1u);

    Value missingSeason = json(base + "99", "POST");
    EXPECT_TRUE(missingSeason["description"].isString());
    EXPECT_FALSE(missingSeason.dictionary().contains("thumbs"));

    Answer unknown = fetch(url("api/kelmora/rs/?id=99999999&season=1"), "POST");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(JSONValue(unknown.body).isNull());
}

TEST_F(DemoServerTest, EpisodeDetailsListVoiceOversWithEmbedNumbers)
{
    Value details = json("api/kelmora/e/?h=1001&u=1&y=1", "POST");
    ASSERT_TRUE(details["data"].isArray());
    ASSERT_FALSE(details["data"].array().empty());
    for (const Value& voice : details["data"].array()) {
        EXPECT_TRUE(voice["id"].isInteger());
        EXPECT_TRUE(voice["active"].isBool());
        EXPECT_TRUE(voice["lang"].isString());
        EXPECT_TRUE(voice["apple"].isInteger());
        EXPECT_TRUE(voice["harlund"].isInteger());
        EXPECT_TRUE(voice["microsoft"].isString() && !voice["microsoft"].string().empty());
    }
    EXPECT_EQ(fetch(url("api/kelmora/e/?h=1001&u=1&y=999"), "POST").status, 404);
}

TEST_F(DemoServerTest, EmbedPagesDecodeInTheirCharsetAndLeadToUsableFiles)
{
    // Build the embed address as the application does, from the episode details.
    std::set<std::string> charsetsSeen;
    for (const Catalogue::Show& show : server.catalogue().shows()) {
        if (charsetsSeen.size() == 2)
            break;
        const Catalogue::Episode& episode = show.season(1)->episodes.front();
        Value details =
            json("api/kelmora/e/?h=" + std::to_string(show.id) + "&u=1&y=" + std::to_string(episode.number),
                 "POST");
        const Value& voice = details["data"].at(0);
        int64_t sum = show.id + 1 + episode.number;
        std::string page = addresses.tlsBaseURL +
                           "/video_ext.php?oid=" + std::to_string(voice["apple"].integerValue() + sum) +
                           "&id=" + std::to_string(voice["harlund"].integerValue() + sum) +
                           "&hash=" + voice["microsoft"].string() + "&rand=1377993600";
        Answer answer = fetch(page);
        ASSERT_EQ(answer.status, 200);
        ASSERT_TRUE(answer.charset);
        charsetsSeen.insert(lowercase(*answer.charset));
        std::optional<std::string> text = decodeCharset(answer.body, *answer.charset);
        ASSERT_TRUE(text);
        EXPECT_TRUE(containsString(*text, show.title)) << *answer.charset;
        if (lowercase(*answer.charset) == "windows-1251") {
            EXPECT_FALSE(isValidUTF8(answer.body));
        }

        std::vector<std::string> files = candidates(*text);
        ASSERT_EQ(files.size(), 4u);
        for (size_t i = 1; i < files.size(); ++i) {
            Answer probe = fetch(files[i], "HEAD");
            uint64_t expected = episode.voiceOvers.front().fileSizes[i];
            if (expected) {
                EXPECT_EQ(probe.status, 200) << files[i];
                EXPECT_GE(probe.response->expectedContentLength(), int64_t(Catalogue::UsableFileSize));
                EXPECT_EQ(uint64_t(probe.response->expectedContentLength()), expected);
            } else {
                EXPECT_EQ(probe.status, 404) << files[i];
            }
        }
    }
    EXPECT_EQ(charsetsSeen, (std::set<std::string>{"utf-8", "windows-1251"}));

    // The same page over plain HTTP; a wrong hash finds nothing.
    const Catalogue::Place first =
        *server.catalogue().voiceOver(server.catalogue().parameters().firstVoiceOverId);
    EXPECT_EQ(fetch(Demo::VideoSite::embedURL(addresses.baseURL, first)).status, 200);
    std::string wrong = Demo::VideoSite::embedURL(addresses.tlsBaseURL, first);
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    EXPECT_EQ(fetch(wrong).status, 404);
}

TEST_F(DemoServerTest, TheUnusableEpisodesFilesAreAllBelowTheThreshold)
{
    std::optional<Catalogue::Place> unusable = server.catalogue().unusableEpisode();
    ASSERT_TRUE(unusable);
    for (const Catalogue::VoiceOver& voice : unusable->episode->voiceOvers) {
        Catalogue::Place place = *unusable;
        place.voiceOver = &voice;
        Answer page = fetch(Demo::VideoSite::embedURL(addresses.tlsBaseURL, place));
        std::vector<std::string> files =
            candidates(decodeCharset(page.body, page.charset.value_or("")).value_or(""));
        ASSERT_EQ(files.size(), 4u);
        for (size_t i = 1; i < files.size(); ++i)
            EXPECT_LT(fetch(files[i], "HEAD").response->expectedContentLength(),
                      int64_t(Catalogue::UsableFileSize));
    }
}

TEST_F(DemoServerTest, VideoFilesAnswerByteRanges)
{
    const Catalogue::VoiceOver& voice =
        server.catalogue().shows().at(1).seasons.back().episodes.at(0).voiceOvers.at(0);
    std::string file = Demo::VideoSite::fileURL(addresses.baseURL, voice, 1);
    const uint64_t size = voice.fileSizes[1];
    Demo::VideoFile expected(size, 1);

    Answer head = fetch(file, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(size));
    EXPECT_EQ(head.header("Accept-Ranges"), "bytes");

    struct Case {
        std::string range;
        int status;
        uint64_t first, last;
    };
    const std::vector<Case> cases = {
        {"bytes=0-31", 206, 0, 31},
        {"bytes=1000-1999", 206, 1000, 1999},
        {"bytes=" + std::to_string(size - 100'000) + "-", 206, size - 100'000, size - 1},
        {"bytes=-50", 206, size - 50, size - 1},
        {"bytes=" + std::to_string(size - 10) + "-" + std::to_string(size + 5000), 206, size - 10, size - 1},
        {"bytes=" + std::to_string(size) + "-", 416, 0, 0},
    };
    for (const Case& c : cases) {
        Answer answer = fetch(file, "GET", {{"Range", c.range}});
        EXPECT_EQ(answer.status, c.status) << c.range;
        if (c.status == 416) {
            EXPECT_EQ(answer.header("Content-Range"), "bytes */" + std::to_string(size));
            continue;
        }
        EXPECT_EQ(answer.header("Content-Range"), "bytes " + std::to_string(c.first) + "-" +
                                                      std::to_string(c.last) + "/" + std::to_string(size))
            << c.range;
        // The padding differs by position, so a range served from the wrong place shows here.
        std::string bytes = expected.bytes(c.first, size_t(c.last - c.first + 1));
        EXPECT_TRUE(answer.body == bytes) << c.range;
    }
}

TEST_F(DemoServerTest, TheTlsListenerServesTheFilesToo)
{
    const Catalogue::VoiceOver& voice =
        server.catalogue().shows().at(1).seasons.back().episodes.at(0).voiceOvers.at(0);
    const uint64_t size = voice.fileSizes[1];
    std::string file = Demo::VideoSite::fileURL(addresses.tlsBaseURL, voice, 1);
    Answer head = fetch(file, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(size));
    Answer part = fetch(file, "GET", {{"Range", "bytes=100-199"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_TRUE(part.body == Demo::VideoFile(size, 1).bytes(100, 100));
}

// A client told the server's https address finds there what the plain address serves.
TEST_F(DemoServerTest, TheTlsListenerServesTheApplicationsDocumentsAsThePlainOneDoes)
{
    for (const char* path : {"/data/init.json", "/data/alerts.json", "/data/data_ru.zip", "/_demo/ca.pem"}) {
        SCOPED_TRACE(path);
        Answer plain = fetch(addresses.baseURL + path);
        Answer secure = fetch(addresses.tlsBaseURL + path);
        EXPECT_EQ(plain.status, 200);
        EXPECT_EQ(secure.status, 200);
        EXPECT_TRUE(secure.body == plain.body);
    }
}

TEST(DemoServerOptionsTest, PagesNameHttpsFilesWhenAsked)
{
    DemoServer server;
    std::optional<DemoServer::Addresses> addresses =
        Testing::startDemoPeer(server, {.shows = 3, .httpsFileAddresses = true});
    ASSERT_TRUE(addresses);
    const Catalogue& catalogue = server.catalogue();
    const Catalogue::Place place = *catalogue.voiceOver(catalogue.parameters().firstVoiceOverId);
    Answer page = fetch(Demo::VideoSite::embedURL(addresses->tlsBaseURL, place));
    std::vector<std::string> files =
        candidates(decodeCharset(page.body, page.charset.value_or("")).value_or(""));
    ASSERT_EQ(files.size(), 4u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i], Demo::VideoSite::fileURL(addresses->tlsBaseURL, *place.voiceOver, i));
        if (place.voiceOver->fileSizes[i]) {
            EXPECT_EQ(fetch(files[i], "HEAD").header("Content-Length"),
                      std::to_string(place.voiceOver->fileSizes[i]));
        }
    }
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

TEST_F(DemoServerTest, ReportPageNamesTheShowAndEscapesWhatItIsGiven)
{
    const Catalogue::Show& show = server.catalogue().shows().front();
    Answer page = fetch(url("api/kelmora/report_problem/?type=tv&id=" + std::to_string(show.id) +
                            "&version=1.0%3Cscript%3E"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(containsString(page.body, show.title));
    EXPECT_FALSE(containsString(page.body, "<script>"));
    EXPECT_TRUE(containsString(page.body, "1.0&lt;script&gt;"));
}

TEST_F(DemoServerTest, PostersAreSmallPicturesInEachShowsColour)
{
    const auto& shows = server.catalogue().shows();
    Answer first = fetch(url("images/posters/" + std::to_string(shows[0].id) + ".png"));
    Answer second = fetch(url("images/posters/" + std::to_string(shows[1].id) + ".png"));
    EXPECT_EQ(first.header("Content-Type"), "image/png");
    EXPECT_EQ(first.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(first.body, second.body);
    EXPECT_EQ(fetch(url("images/posters/99999999.png")).status, 404);
}

TEST_F(DemoServerTest, EachRequestIsLoggedOnOneLine)
{
    Testing::LogCapture capture;
    Answer answer = fetch(url("data/init.json"));
    std::string line = "demo: GET /data/init.json 200 " + std::to_string(answer.body.size());
    // The server logs once the answer is written, possibly after the client has read it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!capture.contains(line) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(capture.contains(line));
    EXPECT_EQ(capture.count("demo: GET /data/init.json"), 1u);
}

} // namespace

// A peer's host name reaches the server while it runs: plain http on the plain listener, https
// on the TLS one under a certificate that names it; nothing answers for it once stopped.
TEST(DemoServerOptionsTest, HostNamesReachTheListenersWhileTheServerRuns)
{
    DemoServer server;
    std::optional<DemoServer::Addresses> addresses =
        Testing::startDemoPeer(server, {.shows = 3, .hostNames = {"peer.invalid"}});
    ASSERT_TRUE(addresses);
    EXPECT_EQ(fetch("http://peer.invalid/data/init.json").status, 200);
    const Catalogue& catalogue = server.catalogue();
    const Catalogue::Place place = *catalogue.voiceOver(catalogue.parameters().firstVoiceOverId);
    EXPECT_EQ(fetch(Demo::VideoSite::embedURL("https://peer.invalid", place)).status, 200);
    server.stop();
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    EXPECT_FALSE(CFNetwork::HostTable::contains("peer.invalid"));

    DemoServer::Options options;
    options.shows = 3;
    options.adNetworks.iphone = "tamblet\",\"x";
    options.dataDir = TestEnvironment::makeTempDir("demo");
    std::string error;
    EXPECT_FALSE(server.start(options, &error));
    EXPECT_NE(error.find("no ad network's name"), std::string::npos) << error;
    options.adNetworks = {};
    options.hostNames = {"a,DNS:b.invalid"};
    EXPECT_FALSE(server.start(options, &error));
    EXPECT_NE(error.find("no host name"), std::string::npos) << error;
}

// With TLS on the plain port one address answers both: a plain request reaches the plain
// listener's routes and a TLS one the TLS listener's, each logged with the port the client came in
// on, and the CA that signed the TLS side is handed out there over plain HTTP.
TEST(DemoServerOptionsTest, WithTlsOnThePlainPortOneAddressAnswersBoth)
{
    Testing::LogCapture capture;
    DemoServer server;
    std::optional<DemoServer::Addresses> addresses =
        Testing::startDemoPeer(server, {.tlsOnPlainPort = true, .shows = 3});
    ASSERT_TRUE(addresses);
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(addresses->baseURL, "http://127.0.0.1:" + port);
    EXPECT_EQ(addresses->tlsBaseURL, "https://127.0.0.1:" + port);
    EXPECT_EQ(server.videoSiteHost(), "127.0.0.1:" + port);

    // The banner SDK's core script is served over TLS alone.
    const std::string core = "/mads/static/sdk/native/sdk-core-v40.js";
    EXPECT_EQ(fetch(addresses->baseURL + "/data/init.json").status, 200);
    EXPECT_EQ(fetch(addresses->tlsBaseURL + core).status, 200);
    EXPECT_EQ(fetch(addresses->baseURL + core).status, 404);
    EXPECT_EQ(fetch(addresses->baseURL + "/_demo/ca.pem").body,
              Data::contentsOfFile(addresses->caFile).value_or(Data()).toString());

    // The server logs once the answer is written, possibly after the client has read it.
    auto logged = [&](const std::string& start, const std::string& end) {
        for (const std::string& line : capture.lines())
            if (line.find(start) != std::string::npos && line.ends_with(end))
                return true;
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(logged("demo: GET /data/init.json 200 ", "(http on port " + port + ")") &&
             logged("demo: GET " + core + " 200 ", "(https on port " + port + ")")) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(logged("demo: GET /data/init.json 200 ", "(http on port " + port + ")"));
    EXPECT_TRUE(logged("demo: GET " + core + " 200 ", "(https on port " + port + ")"));
    server.stop();
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

// The options' networks are the settings document's from the start; a family left out keeps its own.
TEST(DemoServerOptionsTest, TheAdNetworksOptionNamesTheFamilysAndTheFullScreenNetwork)
{
    DemoServer server;
    std::optional<DemoServer::Addresses> addresses = Testing::startDemoPeer(
        server, {.shows = 3, .adNetworks = {.iphone = "cadrelle", .fullScreen = "cadrelle"}});
    ASSERT_TRUE(addresses);
    Answer settings = fetch(addresses->baseURL + "/data/init.json");
    EXPECT_EQ(networksOf(JSONValue(settings.body)),
              (std::vector<std::string>{"pexora", "cadrelle", "cadrelle"}));
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}
