#include "demo/hvx/AdServer.h"

#include "demo/hvx/BannerCreatives.h"
#include "demo/hvx/CreativePictures.h"
#include "demo/hvx/MediationAnswers.h"
#include "demo/hvx/MraidPages.h"
#include "demo/hvx/SearchPages.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <httplib.h>

#include <algorithm>
#include <ctime>

namespace Demo::Ads {

namespace Embedded {
extern const char sdk_core_v40_js[];
extern const std::size_t sdk_core_v40_js_size;
} // namespace Embedded

namespace {

constexpr const char* HtmlType = "text/html; charset=utf-8";

// "Sun, 01 Sep 2013 10:00:00 GMT", or the same without " GMT" (the SDK sends its file's date
// so): seconds since 1970, none for anything else.
std::optional<int64_t> secondsOfHttpDate(const std::string& text)
{
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char weekday[4] = {}, month[4] = {}, zone[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    int fields = std::sscanf(text.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d%n %3[A-Z]", weekday,
                             &day, month, &year, &hour, &minute, &second, &consumed, zone);
    if (fields < 7 || (fields == 8 && std::string_view(zone) != "GMT"))
        return std::nullopt;
    const char* const* found = std::find_if(std::begin(Months), std::end(Months), [&](const char* name) {
        return std::string_view(name) == month;
    });
    if (found == std::end(Months))
        return std::nullopt;
    std::tm fieldsTm{};
    fieldsTm.tm_year = year - 1900;
    fieldsTm.tm_mon = int(found - std::begin(Months));
    fieldsTm.tm_mday = day;
    fieldsTm.tm_hour = hour;
    fieldsTm.tm_min = minute;
    fieldsTm.tm_sec = second;
    return int64_t(timegm(&fieldsTm));
}

// "Sun, 01 Sep 2013 10:00:00 GMT" (RFC 1123).
std::string httpDate(int64_t seconds)
{
    Foundation::DateFormatter formatter("EEE, dd MMM yyyy HH:mm:ss 'GMT'");
    formatter.setLocale("en_US_POSIX");
    formatter.setTimeZone(Foundation::TimeZone::gmt());
    return formatter.stringFromDate(Foundation::Date(double(seconds)));
}

std::string originOf(const httplib::Request& request, bool overTLS)
{
    std::string host = request.get_header_value("Host");
    return std::string(overTLS ? "https://" : "http://") + (host.empty() ? "127.0.0.1" : host);
}

std::string tlsSuffix(bool overTLS)
{
    return overTLS ? " over TLS" : "";
}

Exchange exchangeOf(const httplib::Request& request, bool overTLS)
{
    Exchange exchange;
    exchange.method = request.method;
    exchange.path = request.path;
    size_t question = request.target.find('?');
    if (question != std::string::npos)
        exchange.query = request.target.substr(question + 1);
    exchange.overTLS = overTLS;
    for (const auto& [name, value] : request.headers)
        exchange.headers.emplace(name, value);
    exchange.body = request.body;
    return exchange;
}

} // namespace

std::string Exchange::header(std::string_view name) const
{
    return headerNamed(headers, name);
}

bool Exchange::hasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& entry) { return Foundation::equalIgnoringCase(entry.first, name); });
}

std::optional<AdAnswer> AdAnswer::parse(std::string_view text)
{
    AdAnswer answer;
    size_t blank = text.find("\n\n");
    size_t crlfBlank = text.find("\r\n\r\n");
    std::string_view head = text;
    if (crlfBlank != std::string_view::npos && (blank == std::string_view::npos || crlfBlank < blank)) {
        head = text.substr(0, crlfBlank);
        answer.body = std::string(text.substr(crlfBlank + 4));
    } else if (blank != std::string_view::npos) {
        head = text.substr(0, blank);
        answer.body = std::string(text.substr(blank + 2));
    }
    bool first = true;
    for (const std::string& rawLine : Foundation::componentsSeparatedByString(head, "\n")) {
        std::string line = Foundation::trim(rawLine);
        if (first) {
            std::optional<int64_t> status = Foundation::exactIntegerValue(line);
            if (!status || *status < 100 || *status > 599)
                return std::nullopt;
            answer.status = int(*status);
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return std::nullopt;
        answer.headers.emplace_back(Foundation::trim(line.substr(0, colon)),
                                    Foundation::trim(line.substr(colon + 1)));
    }
    if (first)
        return std::nullopt;
    return answer;
}

std::string_view AdServer::coreScript()
{
    return {Embedded::sdk_core_v40_js, Embedded::sdk_core_v40_js_size};
}

AdAnswer AdServer::generatedAd(const std::string& slotName, const std::string& origin)
{
    if (std::optional<AdAnswer> creative = creativeForUnit(slotName, origin))
        return *creative;
    std::string slot = Foundation::percentEscape(slotName, "-._~");
    AdAnswer answer;
    answer.headers = {
        {"Content-Type", HtmlType},
        {"X-Dudo-Tracking-Urls", origin + TrackPrefix + "imp?slot=" + slot},
        {"X-Dudo-Click-Tracking-Urls", origin + TrackPrefix + "clk?slot=" + slot},
        {"X-Dudo-Refresh-Rate", "60"},
        {"X-Dudo-Debug-Dialog", "Demo creative for " + slotName},
    };
    std::string label = Foundation::escapingHTML(slotName);
    answer.body =
        "<html><head><meta name=\"viewport\" content=\"width=device-width\"><style>body { margin: 0; "
        "background: #1d4e89; color: #fff; font: 14px sans-serif }</style></head>"
        "<body><div class=\"hvx-ad\">Kelmora demo ad &middot; " +
        label + "</div></body></html>";
    return answer;
}

Exchange AdServer::exchangeFor(const httplib::Request& request, bool overTLS)
{
    return exchangeOf(request, overTLS);
}

void AdServer::registerRoutes(httplib::Server& server, bool overTLS)
{
    SearchPages::registerRoutes(server, overTLS, *this);
    registerMraidRoutes(*this, server, overTLS);
    registerCreativePictures(*this, server, overTLS);
    registerLandingPages(server, overTLS);
    MediationAnswers::registerRoutes(server, *this, overTLS);
    if (overTLS) {
        server.Get(ScriptPath, [this](const httplib::Request& request, httplib::Response& response) {
            Exchange exchange = exchangeOf(request, true);
            int status;
            int64_t date;
            std::string body;
            {
                std::lock_guard lock(m_mutex);
                status = m_scriptStatus;
                date = m_scriptDate;
                body = m_scriptBody.value_or(std::string(coreScript()));
            }
            std::string since = request.get_header_value("If-Modified-Since");
            std::optional<int64_t> sinceSeconds = since.empty() ? std::nullopt : secondsOfHttpDate(since);
            if (status != 200) {
                response.status = status;
            } else if (sinceSeconds && *sinceSeconds >= date) {
                response.status = 304;
                response.set_header("Last-Modified", httpDate(date));
            } else {
                response.status = 200;
                response.set_header("Last-Modified", httpDate(date));
                response.set_content(body, "application/javascript");
            }
            exchange.status = response.status;
            std::string line = "hvx: GET core script" +
                               (since.empty() ? std::string() : " (If-Modified-Since " + since + ")") + ": " +
                               std::to_string(response.status) + ", " + std::to_string(response.body.size()) +
                               " bytes over TLS";
            record(std::move(exchange), line);
        });
    }
    server.Get(AdPath, [this, overTLS](const httplib::Request& request, httplib::Response& response) {
        Exchange exchange = exchangeOf(request, overTLS);
        std::string error;
        exchange.adRequest = readAdRequest(exchange.query, &error);
        std::string line;
        if (!exchange.adRequest) {
            response.status = 400;
            response.set_content("Bad ad request: " + error + "\n", "text/plain");
            line = "hvx: GET ad refused: " + error;
        } else {
            const std::string& slot = exchange.adRequest->slotName;
            std::optional<AdAnswer> chosen;
            {
                std::lock_guard lock(m_mutex);
                auto found = m_adAnswers.find(slot);
                if (found != m_adAnswers.end())
                    chosen = found->second;
            }
            AdAnswer answer = chosen ? *chosen : generatedAd(slot, originOf(request, overTLS));
            response.status = answer.status;
            std::string type;
            for (const auto& [name, value] : answer.headers) {
                if (Foundation::equalIgnoringCase(name, "Content-Type"))
                    type = value;
                else
                    response.set_header(name, value);
            }
            if (!answer.body.empty() || !type.empty())
                response.set_content(answer.body, type.empty() ? HtmlType : type);
            line = "hvx: GET ad for slot \"" + slot + "\" request " + exchange.adRequest->requestId + ": " +
                   std::to_string(response.status) + ", " + std::to_string(response.body.size()) + " bytes" +
                   tlsSuffix(overTLS);
        }
        exchange.status = response.status;
        record(std::move(exchange), line);
    });
    server.Get(std::string(TrackPrefix) + ".*", [this, overTLS](const httplib::Request& request,
                                                                httplib::Response& response) {
        Exchange exchange = exchangeOf(request, overTLS);
        if (request.path == std::string(TrackPrefix) + "store") {
            response.status = 302;
            response.set_header("Location", StoreURL);
        } else {
            response.status = 204;
        }
        exchange.status = response.status;
        std::string line = "hvx: tracker " + request.path.substr(std::string_view(TrackPrefix).size()) +
                           (exchange.query.empty() ? std::string() : "?" + exchange.query) + ": " +
                           std::to_string(response.status) + tlsSuffix(overTLS);
        record(std::move(exchange), line);
    });
    server.Post(ReportPath, [this, overTLS](const httplib::Request& request, httplib::Response& response) {
        Exchange exchange = exchangeOf(request, overTLS);
        response.status = 200;
        exchange.status = 200;
        std::string line = "hvx: bad-ad report of " + std::to_string(request.body.size()) + " bytes (" +
                           request.get_header_value("Content-Type") + ")" + tlsSuffix(overTLS);
        record(std::move(exchange), line);
    });
    server.Post(switchPath("script"), [this](const httplib::Request& request, httplib::Response& response) {
        std::string text = Foundation::trim(request.body);
        if (text == "bump") {
            bumpScript();
        } else if (text == "garbage") {
            setScriptBody(GarbageScript);
        } else if (text.empty()) {
            setScriptStatus(200);
            setScriptBody(std::nullopt);
        } else {
            std::optional<int64_t> status = Foundation::exactIntegerValue(text);
            if (!status || *status < 100 || *status > 599)
                return refuseSwitch(response, "bump, garbage, an HTTP status from 100 to 599 for the core "
                                              "script, or nothing for the script again");
            setScriptStatus(int(*status));
        }
        response.status = 204;
    });
    server.Post(switchPath("ad/(.+)"), [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<std::string> slot = Foundation::removingPercentEscapes(std::string(request.matches[1]));
        std::optional<AdAnswer> answer;
        if (!slot || (!Foundation::trim(request.body).empty() && !(answer = AdAnswer::parse(request.body))))
            return refuseSwitch(response,
                                "a slot's name after ad/ (%-escapes well formed) and its next "
                                "answer, written as \"STATUS\\nName: value\\n...\\n\\nBODY\", or nothing "
                                "for plain ads again");
        setAdAnswer(*slot, std::move(answer));
        response.status = 204;
    });
}

void AdServer::setScriptStatus(int status)
{
    std::lock_guard lock(m_mutex);
    m_scriptStatus = status;
}

int64_t AdServer::bumpScript()
{
    std::lock_guard lock(m_mutex);
    m_scriptDate += 3600;
    return m_scriptDate;
}

void AdServer::setScriptBody(std::optional<std::string> body)
{
    std::lock_guard lock(m_mutex);
    if (body == m_scriptBody)
        return;
    m_scriptBody = std::move(body);
    m_scriptDate += 3600;
}

int64_t AdServer::scriptDate() const
{
    std::lock_guard lock(m_mutex);
    return m_scriptDate;
}

void AdServer::setAdAnswer(const std::string& slotName, std::optional<AdAnswer> answer)
{
    std::lock_guard lock(m_mutex);
    if (answer)
        m_adAnswers[slotName] = std::move(*answer);
    else
        m_adAnswers.erase(slotName);
}

bool PathMatches::operator()(const Exchange& exchange, std::string_view path) const
{
    if (!path.empty() && path.back() == '/')
        return exchange.path.starts_with(path);
    return exchange.path == path;
}

} // namespace Demo::Ads
