#include "demo/zorvelads/AdServer.h"

#include "demo/tamblet/DocumentReader.h"
#include "demo/zorvelads/DemoSpaces.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"

#include <httplib.h>

#include <chrono>

namespace ZorvelAdSpaceImages {
extern const char* const bttn_close_bw;
extern const char* const bttn_close_bw2x;
} // namespace ZorvelAdSpaceImages

namespace Demo::ZorvelAds {

using Promotion::logText;

namespace {

int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Where the request came: the scheme of its listener and the host it named.
std::string originOf(const httplib::Request& request, bool overTLS)
{
    std::string host = request.get_header_value("Host");
    return std::string(overTLS ? "https://" : "http://") + (host.empty() ? AdServer::AdHost : host);
}

std::string closeButton(bool doubled)
{
    std::optional<Foundation::Data> png = Foundation::Data::fromBase64(
        doubled ? ZorvelAdSpaceImages::bttn_close_bw2x : ZorvelAdSpaceImages::bttn_close_bw);
    return png ? png->toString() : std::string();
}

std::string joined(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (int32_t number : numbers)
        text.append(text.empty() ? "" : ",").append(std::to_string(number));
    return text;
}

std::string plural(size_t count, const char* word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// "key K123, session 1700000000000, bindings 1,2,3,4,5, 1 keyword, 0 caps, view 320x50 of
// 768x1024, network 2, test no".
std::string summary(const AdRequestFields& request)
{
    return "key " + logText(request.apiKey) + ", session " + std::to_string(request.sessionId) +
           ", bindings " + joined(request.bindings) + ", " + plural(request.keywords.size(), "keyword") +
           ", " + plural(request.frequencyCapInfos.size(), "cap") + ", view " +
           std::to_string(request.viewWidth) + "x" + std::to_string(request.viewHeight) + " of " +
           std::to_string(request.screenWidth) + "x" + std::to_string(request.screenHeight) + ", network " +
           std::to_string(request.networkStatus) + ", test " + (request.testDevice ? "yes" : "no") +
           (request.refresh ? ", refresh" : "");
}

} // namespace

const std::vector<std::string>& AdServer::spaces()
{
    return Spaces::names();
}

std::vector<Unit> AdServer::unitsFor(const std::string& space, const std::string& origin)
{
    return Spaces::unitsFor(space, origin, nowMilliseconds());
}

template <class Read>
void AdServer::serve(const std::string& route, const httplib::Request& request, httplib::Response& response,
                     bool overTLS, Read read)
{
    Exchange exchange;
    exchange.route = route;
    for (const auto& [name, value] : request.headers)
        exchange.headers.emplace(name, value);
    exchange.body = request.body;

    std::string what = route;
    Answer answer;
    if (exchange.header("content-type") != "avro/binary" || exchange.header("accept") != "avro/binary")
        exchange.problem = "not avro/binary";
    else if (exchange.header("fm-checksum") != checksumHeader(request.body))
        exchange.problem = "checksum " + logText(exchange.header("fm-checksum")) + " is not the body's";
    else
        answer = read(exchange, what);

    std::string checksum;
    if (!exchange.problem.empty()) {
        answer = {400, exchange.problem + "\n", "refused, " + exchange.problem};
    } else {
        checksum = checksumHeader(answer.body);
        if (std::optional<std::string> next = m_next.take(route)) {
            answer.note += ", switched to " + *next;
            if (*next == "checksum") {
                checksum = checksumHeader(answer.body + "x");
            } else if (*next == "empty") {
                answer.body.clear();
                checksum = checksumHeader(answer.body);
            } else if (*next == "truncated") {
                answer.body = answer.body.substr(0, answer.body.size() / 2);
                checksum = checksumHeader(answer.body);
            } else if (*next == "failure") {
                answer.body = writeLogAnswer("failure", {});
                checksum = checksumHeader(answer.body);
            } else {
                answer.status = int(Foundation::exactIntegerValue(*next).value_or(500));
            }
        }
    }
    response.status = answer.status;
    if (!checksum.empty())
        response.set_header("fm-checksum", checksum);
    if (!answer.body.empty())
        response.set_content(answer.body, answer.status == 200 ? "avro/binary" : "text/plain");
    exchange.status = answer.status;
    exchange.answer = answer.body;
    std::string line = "zorvelads: " + what + ": " + answer.note + ", " + std::to_string(answer.status) +
                       ", " + std::to_string(answer.body.size()) + " bytes" + (overTLS ? " over TLS" : "");
    record(std::move(exchange), line);
}

void AdServer::serveFile(const std::string& route, const httplib::Request& request,
                         httplib::Response& response, bool overTLS, int status, const std::string& body,
                         const std::string& type, const std::string& location)
{
    Exchange exchange;
    exchange.route = route;
    exchange.path = request.path;
    for (const auto& [name, value] : request.headers)
        exchange.headers.emplace(name, value);
    exchange.status = status;
    response.status = status;
    if (!location.empty())
        response.set_header("Location", location);
    if (!body.empty())
        response.set_content(body, type);
    std::string line = "zorvelads: " + route + " " + logText(request.path) + ": " + std::to_string(status) +
                       (location.empty() ? "" : " to " + logText(location)) + ", " +
                       std::to_string(body.size()) + " bytes" + (overTLS ? " over TLS" : "");
    exchange.answer = body;
    record(std::move(exchange), line);
}

void AdServer::registerRoutes(httplib::Server& server, bool overTLS)
{
    constexpr const char* Text = "text/plain";
    server.Get("/zorvelads/pages/([a-z]+\\.html|mraid\\.js)",
               [this, overTLS](const httplib::Request& request, httplib::Response& response) {
                   std::string name = request.matches[1];
                   std::optional<Spaces::Page> page = Spaces::page(name, originOf(request, overTLS));
                   serveFile("page", request, response, overTLS, page ? 200 : 404,
                             page ? page->body : "No such page\n", page ? page->type : Text, "");
               });
    server.Get("/zorvelads/click/([a-z0-9-]+)(?:/([0-9]))?",
               [this, overTLS](const httplib::Request& request, httplib::Response& response) {
                   std::string hop = request.matches[2];
                   std::optional<std::string> next =
                       Spaces::clickRedirect(std::string(request.matches[1]), hop.empty() ? 0 : hop[0] - '0',
                                             originOf(request, overTLS));
                   serveFile("click", request, response, overTLS, next ? 302 : 404,
                             next ? "" : "No such click\n", Text, next.value_or(""));
               });
    server.Get("/zorvelads/track/([a-z0-9-]+)",
               [this, overTLS](const httplib::Request& request, httplib::Response& response) {
                   serveFile("track", request, response, overTLS, 200, "OK\n", Text, "");
               });
    server.Get("/zorvelads/video\\.mp4", [this, overTLS](const httplib::Request& request,
                                                         httplib::Response& response) {
        serveFile("movie", request, response, overTLS, 200, Spaces::movie(MovieSeconds), "video/mp4", "");
    });
    server.Get("/adSpaceStyles/images/bttn-close-bw(@2x)?\\.png",
               [this, overTLS](const httplib::Request& request, httplib::Response& response) {
                   serveFile("image", request, response, overTLS, 200,
                             closeButton(request.matches[1].length() > 0), "image/png", "");
               });
    server.Post(
        switchPath("next/(ads|adlog)"), [this](const httplib::Request& request, httplib::Response& response) {
            std::string route = request.matches[1];
            std::string text = Foundation::trim(request.body);
            std::optional<int64_t> status = Foundation::exactIntegerValue(text);
            if (text.empty()) {
                setNext(route, std::nullopt);
            } else if ((status && *status > 200 && *status <= 599) || text == "checksum" || text == "empty" ||
                       text == "truncated" || (route == "adlog" && text == "failure")) {
                setNext(route, text);
            } else {
                return refuseSwitch(response, std::string("an HTTP status from 201 to 599, checksum, empty, "
                                                          "truncated, ") +
                                                  (route == "adlog" ? "failure, " : "") + "or nothing");
            }
            response.status = 204;
        });
    server.Post(AdPath, [this, overTLS](const httplib::Request& request, httplib::Response& response) {
        std::string origin = originOf(request, overTLS);
        serve("ads", request, response, overTLS, [&origin](Exchange& exchange, std::string& what) {
            std::string error;
            if (!(exchange.request = readAdRequest(exchange.body, &error))) {
                exchange.problem = "unreadable: " + logText(error);
                return Answer{};
            }
            const AdRequestFields& fields = *exchange.request;
            what += " for " +
                    (fields.adSpaceName.empty() ? std::string("every space") : logText(fields.adSpaceName)) +
                    " (" + summary(fields) + ")";
            std::vector<Unit> units = unitsFor(fields.adSpaceName, origin);
            std::vector<std::string> errors;
            if (units.empty())
                errors.push_back("No ads for space " + fields.adSpaceName);
            exchange.units = units.size();
            return Answer{200, writeAdResponse(units, errors), plural(units.size(), "unit")};
        });
    });
    server.Post(LogPath, [this, overTLS](const httplib::Request& request, httplib::Response& response) {
        serve("adlog", request, response, overTLS, [](Exchange& exchange, std::string& what) {
            std::string error;
            if (!(exchange.upload = readLogUpload(exchange.body, &error))) {
                exchange.problem = "unreadable: " + logText(error);
                return Answer{};
            }
            size_t events = 0;
            for (const AdLog& log : exchange.upload->logs)
                events += log.events.size();
            what += " of " + plural(exchange.upload->logs.size(), "log") + " with " +
                    plural(events, "event") + " (key " + logText(exchange.upload->apiKey) + ")";
            return Answer{200, writeLogAnswer("success", {}), "success"};
        });
    });
}

} // namespace Demo::ZorvelAds
