#include "testing/CreativeRows.h"

#include "platform/foundation/Data.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <filesystem>
#include <string_view>

namespace Testing::CreativeRows {

namespace {

std::string pagesFolder()
{
    return TestEnvironment::sourceDir() + "/tools/kelmora-page/tests/pages/creatives/";
}

std::string readFile(const std::string& path, const char* missing)
{
    auto data = Foundation::Data::contentsOfFile(path);
    if (!data) {
        ADD_FAILURE() << path << " is missing" << missing;
        return {};
    }
    return data->toString();
}

std::string config(const std::string& other)
{
    return "var creative = {other: '" + other + "'};";
}

bool isScript(std::string_view path)
{
    return path.ends_with(".js");
}

} // namespace

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {"JQuery3PollSerializedAndPosted",
         "jquery3-poll.html",
         {{"jquery-3.7.1/dist/jquery.js", "jquery-3.7.1.js"}},
         2,
         "POST /vote"},
        {"JQuery1OffersReadWithGetJson",
         "jquery1-getjson.html",
         {{"jquery-1.11.3/dist/jquery.js", "jquery-1.11.3.js"}},
         2,
         "GET /offers.json"},
        {"JQuery2JsonPostedAfterItsPreflight",
         "jquery2-json-post.html",
         {{"jquery-2.2.4/dist/jquery.js", "jquery-2.2.4.js"}},
         2,
         "OPTIONS /events|POST /events"},
        {"ZeptoOffersReadOnATap",
         "zepto-offers.html",
         {{"zepto-1.2.0/dist/zepto.js", "zepto-1.2.0.js"}},
         2,
         "GET /offers.json"},
        {"TweenMaxTimelineOfThreeSeconds",
         "tweenmax-timeline.html",
         {{"gsap-2.1.3/src/minified/TweenMax.min.js", "TweenMax.min.js"}},
         4,
         ""},
        {"EaselButtonClicked",
         "easel-click.html",
         {{"easeljs-1.0.2/lib/easeljs.min.js", "easeljs.min.js"}},
         2,
         ""},
        {"HammerTapAndSwipe", "hammer-gestures.html", {{"hammerjs-2.0.8/hammer.js", "hammer.js"}}, 2, ""},
        {"ScratchCardScratchedAway", "scratch-card.html", {}, 2, ""},
        {"SvgLogoCentredByItsBox", "svg-logo.html", {}, 1, ""},
        {"FrequencyCapInLocalStorage", "frequency-cap.html", {}, 1, ""},
        {"FramesMediaQueryAndVideo", "frames-media-video.html", {}, 3, ""},
        {"XmlHttpRequestSettingsAndAJsonImpressionAfterItsPreflight",
         "xhr-settings.html",
         {},
         2,
         "GET /settings.json|OPTIONS /events|POST /events"},
    };
    return table;
}

std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

void serve(HttpServer& other, const Row& row)
{
    auto allow = [](const HttpRequest& request, HttpResponse& w) {
        w.headers.add("Access-Control-Allow-Origin",
                      request.headers.has("Origin") ? request.header("Origin") : "*");
    };
    auto json = [allow](std::string body) {
        return [allow, body](const HttpRequest& request, HttpResponse& w) {
            allow(request, w);
            w.setBody(body, "application/json; charset=utf-8");
        };
    };
    other.onPrefix("OPTIONS", "/", [allow](const HttpRequest& request, HttpResponse& w) {
        allow(request, w);
        w.status = 204;
        w.headers.add("Access-Control-Allow-Methods", "GET, POST");
        w.headers.add("Access-Control-Allow-Headers", "Content-Type");
    });
    other.on("GET", "/offers.json", json(R"({"offers":[{"title":"Сезон 2","price":299}]})"));
    other.on("GET", "/settings.json", json(R"({"headline":"Новый сезон"})"));
    other.on("POST", "/events", [allow](const HttpRequest& request, HttpResponse& w) {
        allow(request, w);
        w.setBody(request.body.find("impression") != std::string::npos ? R"({"received":"impression"})"
                                                                       : "{}",
                  "application/json");
    });
    other.on("POST", "/vote", [allow](const HttpRequest& request, HttpResponse& w) {
        allow(request, w);
        w.setBody(R"({"received":")" + request.body + R"("})", "application/json");
    });
    auto script = [](std::string body) {
        return [body](const HttpRequest&, HttpResponse& w) { w.setBody(body, "application/javascript"); };
    };
    other.on("GET", "/config.js", script(config(other.origin())));
    for (const Library& library : row.libraries)
        other.on("GET", std::string("/") + library.beside,
                 script(readFile(std::string(KELMORA_NPM_DIR) + "/" + library.npm, ": run scripts/setup")));
}

std::string folder(const Row& row, const std::string& other)
{
    std::string made = TestEnvironment::makeTempDir(row.name);
    std::error_code failed;
    std::filesystem::copy_file(pagesFolder() + row.page, made + "/" + row.page, failed);
    EXPECT_FALSE(failed) << row.page;
    for (const Library& library : row.libraries) {
        std::filesystem::copy_file(std::filesystem::path(KELMORA_NPM_DIR) / library.npm,
                                   made + "/" + library.beside, failed);
        EXPECT_FALSE(failed) << library.npm << ": run scripts/setup";
    }
    EXPECT_TRUE(Foundation::Data::fromString(config(other)).writeToFile(made + "/config.js", true));
    return made + "/" + row.page;
}

std::string markup(const Row& row, const std::string& other)
{
    std::string page = readFile(pagesFolder() + row.page, "");
    const std::string source = "<script src=\"";
    for (size_t at = page.find(source); at != std::string::npos; at = page.find(source, at + 1)) {
        at += source.size();
        page.insert(at, other + "/");
    }
    return page;
}

std::string seen(const HttpServer& other)
{
    std::string out;
    for (const auto& request : other.requests())
        if (!isScript(request.path))
            out += (out.empty() ? "" : "|") + request.method + " " + request.path;
    return out;
}

} // namespace Testing::CreativeRows
