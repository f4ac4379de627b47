#include "demo/zorvelads/AdServer.h"

#include "demo/tamblet/DocumentReader.h"
#include "platform/foundation/String.h"

#include <httplib.h>

#include <chrono>

namespace Demo::ZorvelAds {

namespace Embedded {
extern const char banner_html[];
extern const std::size_t banner_html_size;
extern const char takeover_html[];
extern const std::size_t takeover_html_size;
} // namespace Embedded

using Promotion::logText;

namespace {

int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Unit bannerUnit(int64_t now)
{
    Frame frame;
    frame.binding = 2;
    frame.display = std::string(Embedded::banner_html, Embedded::banner_html_size);
    frame.content = "{}";
    frame.adWidth = 320;
    frame.adHeight = 50;
    frame.fix = "both";
    frame.format = "banner";
    frame.alignment = "b-c";
    frame.callbacks = {
        {"rendered", {"logEvent"}},
        {"clicked", {"logEvent", "processRedirect?url=https%3A%2F%2Fads.zorvel.com%2Flanding"}}};
    frame.adGuid = "demo-banner-" + std::to_string(now);
    Unit unit;
    unit.adSpace = "Banner";
    unit.expiration = 3600;
    unit.frames = {frame};
    unit.groupId = "demo";
    unit.idHash = "demo-banner";
    unit.serveTime = now;
    unit.newCap = 5;
    unit.expirationTime = now + 24 * 3600 * 1000;
    return unit;
}

Unit takeoverUnit(int64_t now)
{
    Frame frame;
    frame.binding = 2;
    frame.display = std::string(Embedded::takeover_html, Embedded::takeover_html_size);
    frame.content = "{}";
    frame.adWidth = 320;
    frame.adHeight = 480;
    frame.fix = "none";
    frame.format = "takeover";
    frame.alignment = "m-c";
    frame.callbacks = {{"rendered", {"logEvent"}}, {"adClosed", {"logEvent", "closeAd"}}};
    frame.adGuid = "demo-takeover-" + std::to_string(now);
    Unit unit;
    unit.adSpace = "Takeover";
    unit.expiration = 3600;
    unit.frames = {frame};
    unit.groupId = "demo";
    unit.idHash = "demo-takeover";
    unit.serveTime = now;
    unit.expirationTime = now + 24 * 3600 * 1000;
    return unit;
}

std::string joined(const std::vector<int32_t>& numbers)
{
    std::string text;
    for (int32_t number : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(number);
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
    static const std::vector<std::string> names = {"Banner", "Takeover"};
    return names;
}

std::vector<Unit> AdServer::unitsFor(const std::string& space)
{
    int64_t now = nowMilliseconds();
    std::vector<Unit> units;
    if (space.empty() || space == "Banner")
        units.push_back(bannerUnit(now));
    if (space.empty() || space == "Takeover")
        units.push_back(takeoverUnit(now));
    return units;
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

void AdServer::registerRoutes(httplib::Server& server, bool overTLS)
{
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
                response.status = 400;
                return;
            }
            response.status = 204;
        });
    server.Post(AdPath, [this, overTLS](const httplib::Request& request, httplib::Response& response) {
        serve("ads", request, response, overTLS, [](Exchange& exchange, std::string& what) {
            std::string error;
            if (!(exchange.request = readAdRequest(exchange.body, &error))) {
                exchange.problem = "unreadable: " + logText(error);
                return Answer{};
            }
            const AdRequestFields& fields = *exchange.request;
            what += " for " +
                    (fields.adSpaceName.empty() ? std::string("every space") : logText(fields.adSpaceName)) +
                    " (" + summary(fields) + ")";
            std::vector<Unit> units = unitsFor(fields.adSpaceName);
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
