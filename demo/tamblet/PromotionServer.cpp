#include "demo/tamblet/PromotionServer.h"

#include "demo/tamblet/DocumentReader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <httplib.h>

#include <algorithm>

namespace Demo::Promotion {

namespace {

constexpr const char* Api = "/api/v4/mobile_apps/([^/]+)";
constexpr std::string_view Routes[] = {"session", "fetch",     "impression", "click",
                                       "install", "analytics", "asset",      "page"};

std::string originOf(const httplib::Request& request)
{
    std::string host = request.get_header_value("Host");
    return "https://" + (host.empty() ? std::string("127.0.0.1") : host);
}

Exchange exchangeOf(std::string route, const httplib::Request& request)
{
    Exchange exchange;
    exchange.route = std::move(route);
    exchange.method = request.method;
    exchange.path = request.path;
    for (const auto& [name, value] : request.headers)
        exchange.headers.emplace(name, value);
    exchange.body = request.body;
    return exchange;
}

// The route's words for the log line: "fetch banners of app X (placement P, fallback)".
std::string describe(const Exchange& exchange)
{
    if (exchange.route == "asset" || exchange.route == "page")
        return "GET " + exchange.route + " " + logText(exchange.path.substr(exchange.path.rfind('/') + 1));
    std::string what = exchange.route;
    if (exchange.route == "fetch")
        what += " " + exchange.unit;
    else if (!exchange.adId.empty())
        what += " " + logText(exchange.adId);
    what += " of app " + logText(exchange.appId);
    std::string details;
    if (!exchange.placement.empty())
        details = "placement " + logText(exchange.placement);
    if (exchange.fallback)
        details += (details.empty() ? "" : ", ") + std::string("fallback");
    return details.empty() ? what : what + " (" + details + ")";
}

} // namespace

std::string Exchange::header(std::string_view name) const
{
    return headerNamed(headers, name);
}

void PromotionServer::serve(Exchange exchange, const httplib::Request& request, httplib::Response& response,
                            const std::function<Answer(const Exchange&)>& normal, bool readsDocument)
{
    std::string summary;
    Answer answer;
    if (readsDocument) {
        exchange.document = readDocument(exchange.body, &exchange.documentError);
        if (exchange.document)
            summary = exchange.route == "analytics" ? analyticsSummary(*exchange.document)
                                                    : deviceSummary(*exchange.document);
        else
            summary = "unreadable document (" + logText(exchange.documentError) + ")";
    }
    if (readsDocument && !exchange.document) {
        answer = {400, "Bad request document: " + exchange.documentError + "\n", "text/plain", "", "refused"};
    } else {
        answer = normal(exchange);
        if (std::optional<Pending> pending = takeNext(exchange.route)) {
            if (pending->broken) {
                answer.body = answer.body.empty() ? std::string("{\"brok")
                                                  : answer.body.substr(0, answer.body.size() / 2);
                answer.status = 200;
                answer.location.clear();
                answer.note = "broken " + (answer.note.empty() ? exchange.route : answer.note);
            } else if (!answer.location.empty() && (pending->status == 302 || pending->status == 303)) {
                answer.status = pending->status;
                answer.note = "switched";
            } else {
                answer = {pending->status,
                          pending->status == 204 ? ""
                                                 : std::to_string(pending->status) + " as the switch asked\n",
                          "text/plain", "", "switched"};
            }
        }
    }
    (void)request;
    if (std::optional<std::shared_future<void>> held = m_held.take(exchange.route))
        held->wait_for(std::chrono::seconds(30));
    answer.writeTo(response);
    exchange.status = answer.status;
    exchange.answer = answer.body;
    std::string line =
        "tamblet: " + describe(exchange) + (summary.empty() ? "" : ": " + summary) + ": " + answer.logTail();
    record(std::move(exchange), line);
}

void PromotionServer::registerRoutes(httplib::Server& server, bool overTLS)
{
    server.Post(
        switchPath("next/([a-z]+)"), [this](const httplib::Request& request, httplib::Response& response) {
            std::string route = request.matches[1];
            std::string text = Foundation::trim(request.body);
            std::optional<int64_t> status = Foundation::exactIntegerValue(text);
            if (std::find(std::begin(Routes), std::end(Routes), route) == std::end(Routes) ||
                (!text.empty() && text != "broken" && (!status || *status < 200 || *status > 599)))
                return refuseSwitch(response, "a route's next answer at next/ROUTE (ROUTE " +
                                                  listedWords(Routes) +
                                                  "): an HTTP status from 200 to 599, broken, or nothing");
            setNext(route, text.empty()
                               ? std::nullopt
                               : std::optional<Pending>(text == "broken" ? Pending{200, true}
                                                                         : Pending{int(*status), false}));
            response.status = 204;
        });
    server.Post(switchPath("ads"), [this](const httplib::Request& request, httplib::Response& response) {
        std::string text = Foundation::trim(request.body);
        if (text != "native" && text != "web" && text != "markup")
            return refuseSwitch(response, "native, web or markup");
        setAdKind(text == "native" ? AdKind::Native : text == "web" ? AdKind::Web : AdKind::Markup);
        response.status = 204;
    });
    server.Post(switchPath("user-agent"),
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::string text = Foundation::trim(request.body);
                    setCustomUserAgent(text.empty() ? std::nullopt : std::optional<std::string>(text));
                    response.status = 204;
                });
    if (!overTLS)
        return;

    server.Post(std::string(Api) + "/sessions\\.json", [this](const httplib::Request& request,
                                                              httplib::Response& response) {
        Exchange exchange = exchangeOf("session", request);
        exchange.appId = request.matches[1];
        std::string origin = originOf(request);
        serve(
            std::move(exchange), request, response,
            [&](const Exchange& received) {
                std::optional<std::string> userAgent;
                {
                    std::lock_guard lock(m_mutex);
                    userAgent = m_customUserAgent;
                }
                return Answer{200, AdReplies::json(AdReplies::session(origin, received.appId, userAgent))};
            },
            true);
    });
    server.Post(std::string(Api) +
                    "(?:/placements/([^/]+))?/(banners|fullscreens|anchors|pop_ups|local_notifications)/"
                    "(fetch|fetch_only)\\.json",
                [this](const httplib::Request& request, httplib::Response& response) {
                    Exchange exchange = exchangeOf("fetch", request);
                    exchange.appId = request.matches[1];
                    exchange.placement = request.matches[2];
                    exchange.unit = request.matches[3];
                    exchange.fallback = request.matches[4] == "fetch_only";
                    AdKind kind;
                    {
                        std::lock_guard lock(m_mutex);
                        kind = m_adKind;
                        exchange.adId = exchange.unit + "-" + std::to_string(++m_adsServed);
                    }
                    std::string origin = originOf(request);
                    serve(
                        std::move(exchange), request, response,
                        [&](const Exchange& received) {
                            bool shown = received.unit == "banners" || received.unit == "fullscreens";
                            const char* word = !shown || kind == AdKind::Native ? "native"
                                               : kind == AdKind::Web            ? "web"
                                                                                : "markup";
                            AdReplies::Screen screen = AdReplies::Screen::of(*received.document);
                            return Answer{
                                200,
                                AdReplies::json(AdReplies::ad(received.unit, kind, origin, received.appId,
                                                              received.adId, screen)),
                                "application/json", "", std::string(word) + " ad " + received.adId};
                        },
                        true);
                });
    server.Post(std::string(Api) + "/(impressions|clicks)/([^/]+)\\.json",
                [this](const httplib::Request& request, httplib::Response& response) {
                    bool click = request.matches[2] == "clicks";
                    Exchange exchange = exchangeOf(click ? "click" : "impression", request);
                    exchange.appId = request.matches[1];
                    exchange.adId = request.matches[3];
                    // A link ad's click leads to its site's page here; every other to the store.
                    std::string landing = originOf(request) + "/api/v4/pages/anchors.html";
                    serve(
                        std::move(exchange), request, response,
                        [click, landing](const Exchange& received) {
                            if (!click)
                                return Answer{200, ""};
                            bool site = received.adId.rfind("anchors-", 0) == 0;
                            return Answer{302, "", "text/plain", site ? landing : StoreURL, ""};
                        },
                        // The SDK posts its clicks with an empty body.
                        !click || !request.body.empty());
                });
    for (const char* route : {"install", "analytics"})
        server.Post(std::string(Api) +
                        (route == std::string_view("install") ? "/installs\\.json" : "/analytics\\.json"),
                    [this, route](const httplib::Request& request, httplib::Response& response) {
                        Exchange exchange = exchangeOf(route, request);
                        exchange.appId = request.matches[1];
                        serve(
                            std::move(exchange), request, response,
                            [](const Exchange&) {
                                return Answer{200, "{}"};
                            },
                            true);
                    });
    server.Get("/api/v4/assets/([a-z_]+)-([0-9]{1,4})x([0-9]{1,4})\\.png",
               [this](const httplib::Request& request, httplib::Response& response) {
                   Exchange exchange = exchangeOf("asset", request);
                   exchange.unit = request.matches[1];
                   int width = std::stoi(request.matches[2]), height = std::stoi(request.matches[3]);
                   serve(
                       std::move(exchange), request, response,
                       [&](const Exchange& received) {
                           std::optional<std::string> png = AdReplies::picture(received.unit, width, height);
                           return png ? Answer{200, std::move(*png), "image/png"}
                                      : Answer{404, "No such picture\n", "text/plain"};
                       },
                       false);
               });
    server.Get("/api/v4/pages/(banners|fullscreens|anchors)\\.html", [this](const httplib::Request& request,
                                                                            httplib::Response& response) {
        Exchange exchange = exchangeOf("page", request);
        exchange.unit = request.matches[1];
        std::optional<std::string> page;
        {
            std::lock_guard lock(m_mutex);
            page = m_page;
        }
        serve(
            std::move(exchange), request, response,
            [&page](const Exchange& received) {
                return Answer{200, page ? *page : AdReplies::page(received.unit), "text/html; charset=utf-8"};
            },
            false);
    });
}

void PromotionServer::setNext(const std::string& route, std::optional<Pending> pending)
{
    m_next.set(route, std::move(pending));
}

void PromotionServer::holdNext(const std::string& route, std::shared_future<void> release)
{
    m_held.set(route, std::move(release));
}

std::optional<PromotionServer::Pending> PromotionServer::takeNext(const std::string& route)
{
    return m_next.take(route);
}

void PromotionServer::setAdKind(AdKind kind)
{
    std::lock_guard lock(m_mutex);
    m_adKind = kind;
}

void PromotionServer::setPage(std::optional<std::string> html)
{
    std::lock_guard lock(m_mutex);
    m_page = std::move(html);
}

void PromotionServer::setCustomUserAgent(std::optional<std::string> userAgent)
{
    std::lock_guard lock(m_mutex);
    m_customUserAgent = std::move(userAgent);
}

} // namespace Demo::Promotion
