#include "demo/cadrelle/NetworkServer.h"

#include "demo/cadrelle/NetworkAnswers.h"
#include "demo/tamblet/AdReplies.h"
#include "demo/tamblet/DocumentReader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/services/AdNetwork.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>

namespace Demo::Cadrelle {

using Promotion::logText;

namespace {

constexpr const char* Api = "/simpleM2M/";

// The request paths of the kit's ad types and the creative's kind for each.
constexpr std::pair<const char*, const char*> AdPaths[] = {
    {"clientRequestWVBannerOnly", "banner"},
    {"clientRequestWVTextOnly", "text"},
    {"clientRequestWVFullScreenTouch", "fullscreen"},
};

// The images under /m2m-statics/: the kit's close sign and the creatives' picture, each in
// points and drawn twice as large for its "@2x" name.
struct Static {
    const char* name;
    const char* look; // the promotion server's picture drawn for it
    int width, height;
};
constexpr Static Statics[] = {
    {"cd_x", "close", 30, 30},
    {"banner", "banner", 320, 50},
    {"poster", "banner", 300, 250},
};

// The close positions an MRAID resize takes.
constexpr std::string_view ClosePositions[] = {"top-left",    "top-center",    "top-right",   "center",
                                               "bottom-left", "bottom-center", "bottom-right"};

// "banner, text, ...": the creatives' names, as a refused switch lists them.
std::string creativeNames()
{
    std::vector<std::string_view> names;
    for (const Creative& creative : Creatives)
        names.push_back(creative.name);
    return listedWords(names);
}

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
    size_t mark = request.target.find('?');
    if (mark != std::string::npos)
        exchange.query = request.target.substr(mark + 1);
    exchange.body = request.body;
    return exchange;
}

// A side the request gives ("rw=320"), when it is a whole number from 1 to 2048.
std::optional<int> sideOf(const Exchange& exchange, std::string_view name)
{
    std::optional<int64_t> number = Foundation::exactIntegerValue(exchange.value(name));
    return number && *number >= 1 && *number <= 2048 ? std::optional<int>(int(*number)) : std::nullopt;
}

std::string shown(const std::string& text)
{
    return text.empty() ? std::string("none") : logText(text);
}

// "v 2.1.0-iOS-2.0.3.7, po 642, screen 320x480, nt WIFI, cid c100001, cuid u100001".
std::string adSummary(const Exchange& exchange)
{
    std::string summary = "v " + shown(exchange.value("v")) + ", po " + shown(exchange.value("po"));
    if (!exchange.value("w").empty())
        summary += ", screen " + logText(exchange.value("w")) + "x" + logText(exchange.value("h"));
    summary += ", nt " + shown(exchange.value("nt")) + ", cid " + shown(exchange.value("cid")) + ", cuid " +
               shown(exchange.value("cuid"));
    if (exchange.values("aid").size() > 1)
        summary += ", " + std::to_string(exchange.values("aid").size()) + " aid";
    return summary;
}

constexpr std::string_view HandshakeKeys[] = {"cn", "v", "cid", "cuid", "idfa", "idfv", "install"};

// "v 2.1.0-iOS-2.0.3.7, cid none, cuid none, idfa, idfv, adapters iAd=true, install".
std::string handshakeSummary(const Exchange& exchange)
{
    std::string summary = "v " + shown(exchange.value("v")) + ", cid " + shown(exchange.value("cid")) +
                          ", cuid " + shown(exchange.value("cuid"));
    for (const char* identity : {"idfa", "idfv"})
        if (!exchange.values(identity).empty())
            summary += std::string(", ") + identity;
    std::string adapters;
    for (const auto& [name, value] : exchange.pairs)
        if (std::find(std::begin(HandshakeKeys), std::end(HandshakeKeys), name) == std::end(HandshakeKeys))
            adapters += (adapters.empty() ? "" : " ") + logText(name) + "=" + logText(value);
    summary += ", adapters " + (adapters.empty() ? std::string("none") : adapters);
    if (exchange.value("install") == "true")
        summary += ", install";
    return summary;
}

// The segments after the event word of a tracking path, in the order the kit fills them.
constexpr const char* TrackingSegments[] = {"aid", "report", "engine", "po", "cid"};

// "/simpleM2M/actions/client/impression/APP/2936/18459/642/CID": each segment decoded on its
// own (from the raw target, so an encoded "/" stays inside its segment); segments past the
// five known ones come as "extra".
Pairs trackingPairs(const std::string& target, size_t prefixLength)
{
    std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> segments =
        Foundation::componentsSeparatedByString(path.substr(prefixLength), "/");
    Pairs pairs;
    for (size_t index = 1; index < segments.size(); ++index) {
        const std::string& raw = segments[index];
        pairs.emplace_back(index - 1 < std::size(TrackingSegments) ? TrackingSegments[index - 1] : "extra",
                           Foundation::removingPercentEscapes(raw).value_or(raw));
    }
    return pairs;
}

// "report 2936, engine 18459, po 642, cid c100001".
std::string trackingSummary(const Exchange& exchange)
{
    std::string summary;
    for (const auto& [name, value] : exchange.pairs)
        if (name != "aid")
            summary += (summary.empty() ? "" : ", ") + name + " " + shown(value);
    return summary;
}

} // namespace

std::string Exchange::value(std::string_view name) const
{
    auto found =
        std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; });
    return found == pairs.end() ? std::string() : found->second;
}

std::vector<std::string> Exchange::values(std::string_view name) const
{
    std::vector<std::string> found;
    for (const auto& [key, value] : pairs)
        if (key == name)
            found.push_back(value);
    return found;
}

std::string Exchange::header(std::string_view name) const
{
    return headerNamed(headers, name);
}

void NetworkServer::keep(Exchange exchange, const std::string& summary, const Answer& answer,
                         httplib::Response& response)
{
    answer.writeTo(response);
    exchange.status = answer.status;
    exchange.answer = answer.body;

    std::string what = exchange.route;
    if (exchange.route == "ad")
        what += " " + exchange.kind + " of app " + shown(exchange.value("aid"));
    else if (exchange.route == "handshake")
        what += " of app " + shown(exchange.value("cn"));
    else if (exchange.route == "tracking")
        what = exchange.kind + " of app " + shown(exchange.value("aid"));
    else if (exchange.route == "click")
        what += " of app " + shown(exchange.value("aid")) + " creative " + shown(exchange.value("c"));
    else
        what = exchange.method + " " + exchange.route + " " + logText(exchange.path);
    std::string line =
        "cadrelle: " + what + (summary.empty() ? "" : " (" + summary + ")") + ": " + answer.logTail();
    record(std::move(exchange), line);
}

NetworkServer::Answer NetworkServer::adAnswer(Exchange& exchange, const std::string& origin)
{
    std::optional<Pending> pending = takeNext("ad");
    if (pending && pending->creative.empty())
        return {pending->status, std::to_string(pending->status) + " as the switch asked\n", "text/plain", "",
                "switched"};
    PageFacts facts;
    facts.kind = exchange.kind;
    unsigned serial;
    std::string handedCid;
    {
        std::lock_guard lock(m_mutex);
        exchange.creative = pending ? pending->creative : m_creative;
        serial = ++m_ads;
        handedCid = m_cid;
        facts.closePosition = m_closePosition;
    }
    facts.origin = origin;
    // The size the kit asked for ("rw", else "ow"), else the slot of the device's family; a
    // full-screen ad answers the screen.
    bool tablet = exchange.value("v").find("iPad-") != std::string::npos;
    bool fullscreen = exchange.kind == "fullscreen";
    facts.width = sideOf(exchange, fullscreen ? "w" : "rw")
                      .value_or(sideOf(exchange, "ow")
                                    .value_or(fullscreen ? 320
                                              : tablet   ? 728
                                                         : 320));
    facts.height = sideOf(exchange, fullscreen ? "h" : "rh")
                       .value_or(sideOf(exchange, "oh")
                                     .value_or(fullscreen ? 480
                                               : tablet   ? 90
                                                          : 50));
    facts.cid = !handedCid.empty()               ? handedCid
                : !exchange.value("cid").empty() ? exchange.value("cid")
                                                 : "c" + std::to_string(200000 + serial);
    std::string aid = exchange.value("aid");
    facts.clickURL = origin + Api + "clickThrough?aid=" + Foundation::percentEscape(aid, "-._~") +
                     "&c=" + exchange.creative + "&n=" + std::to_string(serial);
    facts.landingURL = origin + Api + "landing?aid=" + Foundation::percentEscape(aid, "-._~") +
                       "&c=" + exchange.creative + "&n=" + std::to_string(serial);
    const Creative& creative = *creativeNamed(exchange.creative);
    return {200, creativePage(creative, facts), "text/html; charset=utf-8", "",
            "creative " + exchange.creative + " (" + (creative.error ? creative.error : "no answers") + ") " +
                std::to_string(facts.width) + "x" + std::to_string(facts.height)};
}

NetworkServer::Answer NetworkServer::handshakeAnswer(const Exchange& exchange)
{
    std::optional<Pending> pending = takeNext("handshake");
    if (pending && pending->status != 200)
        return {pending->status, std::to_string(pending->status) + " as the switch asked\n", "text/plain", "",
                "switched"};
    std::string cid, cuid;
    Pairs adapters;
    {
        std::lock_guard lock(m_mutex);
        unsigned client = ++m_clients;
        cid = !m_cid.empty()                   ? m_cid
              : !exchange.value("cid").empty() ? exchange.value("cid")
                                               : "c" + std::to_string(100000 + client);
        cuid = !m_cuid.empty()                   ? m_cuid
               : !exchange.value("cuid").empty() ? exchange.value("cuid")
                                                 : "u" + std::to_string(100000 + client);
        adapters = m_adapters;
    }
    std::string status = pending && !pending->handshakeStatus.empty() ? pending->handshakeStatus : "OK";
    std::string xml = handshakeReply(status, cid, cuid, adapters);
    std::string note = "status " + logText(status) + ", cid " + logText(cid);
    if (pending && pending->broken) {
        xml = xml.substr(0, xml.size() / 2);
        note = "broken " + note;
    }
    return {200, xml, "text/xml; charset=utf-8", "", note};
}

void NetworkServer::registerRoutes(httplib::Server& server, bool overTLS)
{
    server.Post(switchPath("creative"), [this](const httplib::Request& request, httplib::Response& response) {
        if (!setCreative(Foundation::trim(request.body)))
            return refuseSwitch(response, "a creative's name: " + creativeNames());
        response.status = 204;
    });
    server.Post(switchPath("next/(ad|handshake)"),
                [this](const httplib::Request& request, httplib::Response& response) {
                    std::string route = request.matches[1];
                    std::string text = Foundation::trim(request.body);
                    std::optional<int64_t> status = Foundation::exactIntegerValue(text);
                    Pending pending;
                    if (text.empty()) {
                        setNext(route, std::nullopt);
                        response.status = 204;
                        return;
                    }
                    if (status && *status > 200 && *status <= 599)
                        pending.status = int(*status);
                    else if (route == "ad" && creativeNamed(text))
                        pending.creative = text;
                    else if (route == "handshake" && !status && text == "broken")
                        pending.broken = true;
                    else if (route == "handshake" && !status)
                        pending.handshakeStatus = text;
                    else if (route == "ad")
                        return refuseSwitch(response, "a creative's name (" + creativeNames() +
                                                          "), an HTTP status from 201 to 599, or nothing");
                    else
                        return refuseSwitch(response, "an HTTP status from 201 to 599, broken, the status "
                                                      "word of the next reply, or nothing");
                    setNext(route, pending);
                    response.status = 204;
                });
    server.Post(switchPath("position"), [this](const httplib::Request& request, httplib::Response& response) {
        if (!setClosePosition(Foundation::trim(request.body)))
            return refuseSwitch(response, listedWords(ClosePositions));
        response.status = 204;
    });
    server.Post(switchPath("ids"), [this](const httplib::Request& request, httplib::Response& response) {
        std::vector<std::string> lines =
            Foundation::componentsSeparatedByString(Foundation::trim(request.body), "\n");
        setIds(Foundation::trim(lines.at(0)), lines.size() > 1 ? Foundation::trim(lines[1]) : std::string());
        response.status = 204;
    });
    server.Post(switchPath("adapters"), [this](const httplib::Request& request, httplib::Response& response) {
        setAdapters(decodePairs(Foundation::trim(request.body)));
        response.status = 204;
    });
    // The platform's iAd network, in this process: "on" delivers test ads, "off" none.
    server.Post(switchPath("iad"), [](const httplib::Request& request, httplib::Response& response) {
        std::string text = Foundation::trim(request.body);
        if (text != "on" && text != "off")
            return refuseSwitch(response, "on or off");
        iAd::AdNetwork::setDeliversTestAds(text == "on");
        response.status = 204;
    });
    if (!overTLS)
        return;

    for (const auto& [word, adKind] : AdPaths)
        server.Get(std::string(Api) + word,
                   [this, kind = adKind](const httplib::Request& request, httplib::Response& response) {
                       Exchange exchange = exchangeOf("ad", request);
                       exchange.pairs = decodePairs(exchange.query);
                       exchange.kind = kind;
                       std::string summary = adSummary(exchange);
                       Answer answer = adAnswer(exchange, originOf(request));
                       keep(std::move(exchange), summary, answer, response);
                   });
    server.Post(std::string(Api) + "actions/createClient",
                [this](const httplib::Request& request, httplib::Response& response) {
                    Exchange exchange = exchangeOf("handshake", request);
                    exchange.pairs = decodePairs(exchange.body);
                    std::string summary = handshakeSummary(exchange);
                    Answer answer = handshakeAnswer(exchange);
                    keep(std::move(exchange), summary, answer, response);
                });
    // The fallback network's reports: answered 200 with nothing, as their answer is not read.
    server.Get(std::string(Api) + "actions/client/(impression|click)/.*",
               [this](const httplib::Request& request, httplib::Response& response) {
                   Exchange exchange = exchangeOf("tracking", request);
                   exchange.kind = request.matches[1];
                   exchange.pairs = trackingPairs(request.target, std::string(Api).size() +
                                                                      std::string("actions/client/").size());
                   std::string summary = trackingSummary(exchange);
                   keep(std::move(exchange), summary, {200, "", "text/plain", "", ""}, response);
               });
    server.Get(std::string(Api) + "clickThrough",
               [this](const httplib::Request& request, httplib::Response& response) {
                   Exchange exchange = exchangeOf("click", request);
                   exchange.pairs = decodePairs(exchange.query);
                   keep(std::move(exchange), "", {302, "", "text/plain", StoreURL, ""}, response);
               });
    // The full-screen ad's landing page: its link goes on to the click-through.
    server.Get(std::string(Api) + "landing",
               [this](const httplib::Request& request, httplib::Response& response) {
                   Exchange exchange = exchangeOf("landing", request);
                   exchange.pairs = decodePairs(exchange.query);
                   std::string clickURL = originOf(request) + Api + "clickThrough?" + exchange.query;
                   keep(std::move(exchange), "",
                        {200, landingPage(clickURL), "text/html; charset=utf-8", "", ""}, response);
               });
    // The pages a rich-media creative loads: the expanded copy's page and a framed page.
    server.Get(std::string(Api) + "rich/([a-z]+)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   Exchange exchange = exchangeOf("rich", request);
                   exchange.kind = request.matches[1];
                   std::optional<std::string> page = richPage(exchange.kind);
                   keep(std::move(exchange), "",
                        page ? Answer{200, std::move(*page), "text/html; charset=utf-8", "", ""}
                             : Answer{404, "Not served by the demo\n", "text/plain", "", ""},
                        response);
               });
    // The video creative's movie.
    server.Get("/m2m-statics/clip.mp4", [this](const httplib::Request& request, httplib::Response& response) {
        Exchange exchange = exchangeOf("static", request);
        exchange.kind = "clip.mp4";
        keep(std::move(exchange), "", {200, demoMovie(), "video/mp4", "", ""}, response);
    });
    server.Get("/m2m-statics/([a-z_]+)(@2x)?\\.png", [this](const httplib::Request& request,
                                                            httplib::Response& response) {
        Exchange exchange = exchangeOf("static", request);
        exchange.kind = exchange.path.substr(exchange.path.rfind('/') + 1);
        std::string name = request.matches[1];
        int scale = request.matches[2].length() ? 2 : 1;
        const Static* found = std::find_if(std::begin(Statics), std::end(Statics),
                                           [&](const Static& each) { return name == each.name; });
        std::optional<std::string> png =
            found == std::end(Statics)
                ? std::nullopt
                : Promotion::AdReplies::picture(found->look, found->width * scale, found->height * scale);
        keep(std::move(exchange), "",
             png ? Answer{200, std::move(*png), "image/png", "", ""}
                 : Answer{404, "No such image\n", "text/plain", "", ""},
             response);
    });
    auto other = [this](const httplib::Request& request, httplib::Response& response) {
        Exchange exchange = exchangeOf("other", request);
        exchange.pairs = decodePairs(request.method == "POST" ? exchange.body : exchange.query);
        keep(std::move(exchange), "", {404, "Not served by the demo\n", "text/plain", "", ""}, response);
    };
    server.Get(std::string(Api) + ".*", other);
    server.Post(std::string(Api) + ".*", other);
}

void NetworkServer::setNext(const std::string& route, std::optional<Pending> pending)
{
    m_next.set(route, std::move(pending));
}

std::optional<NetworkServer::Pending> NetworkServer::takeNext(const std::string& route)
{
    return m_next.take(route);
}

bool NetworkServer::setCreative(std::string_view name)
{
    if (!creativeNamed(name))
        return false;
    std::lock_guard lock(m_mutex);
    m_creative = std::string(name);
    return true;
}

bool NetworkServer::setClosePosition(std::string_view position)
{
    if (std::find(std::begin(ClosePositions), std::end(ClosePositions), position) == std::end(ClosePositions))
        return false;
    std::lock_guard lock(m_mutex);
    m_closePosition = std::string(position);
    return true;
}

void NetworkServer::setIds(std::string cid, std::string cuid)
{
    std::lock_guard lock(m_mutex);
    m_cid = std::move(cid);
    m_cuid = std::move(cuid);
}

void NetworkServer::setAdapters(Pairs adapters)
{
    std::lock_guard lock(m_mutex);
    m_adapters = std::move(adapters);
}

} // namespace Demo::Cadrelle
