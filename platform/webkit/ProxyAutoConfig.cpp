#include "platform/webkit/ProxyAutoConfig.h"

#include "platform/foundation/String.h"
#include "platform/network/HostTable.h"
#include "platform/network/NetworkError.h"
#include "platform/network/Proxies.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace WebKit {

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::ErrorPtr;
using Foundation::URL;
using Foundation::Value;

namespace {

// The helpers that need no system service, in the script's own language. They are made in
// a closure so that only the standard names become globals.
constexpr const char* HelperScript = R"JS(
(function (global) {
    var days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
    var months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];

    // The arguments without a trailing "GMT", and whether it was there.
    function split(args) {
        var list = Array.prototype.slice.call(args);
        var gmt = list.length > 0 && list[list.length - 1] === 'GMT';
        if (gmt)
            list.pop();
        return { list: list, gmt: gmt };
    }
    function now(gmt) {
        var date = new Date();
        return gmt ? { day: date.getUTCDay(), date: date.getUTCDate(), month: date.getUTCMonth(),
                       year: date.getUTCFullYear(), hours: date.getUTCHours(),
                       minutes: date.getUTCMinutes(), seconds: date.getUTCSeconds() }
                   : { day: date.getDay(), date: date.getDate(), month: date.getMonth(),
                       year: date.getFullYear(), hours: date.getHours(),
                       minutes: date.getMinutes(), seconds: date.getSeconds() };
    }
    // Both ends included; a start after the end wraps around (FRI to MON, DEC to FEB).
    function within(value, start, end) {
        return start <= end ? value >= start && value <= end : value >= start || value <= end;
    }
    // The end excluded (timeRange(12, 13) is the hour from noon); equal ends name one point.
    function withinHalfOpen(value, start, end) {
        if (start === end)
            return value === start;
        return start < end ? value >= start && value < end : value >= start || value < end;
    }
    function wholeNumber(value) {
        var number = typeof value === 'number' ? value : /^\d+$/.test(String(value)) ? Number(value) : NaN;
        return number === Math.floor(number) ? number : NaN;
    }
    function indexOfName(names, value) {
        return names.indexOf(String(value).toUpperCase());
    }

    global.isPlainHostName = function (host) {
        return String(host).indexOf('.') < 0;
    };
    global.dnsDomainIs = function (host, domain) {
        host = String(host).toLowerCase();
        domain = String(domain).toLowerCase();
        return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
    };
    global.localHostOrDomainIs = function (host, hostdom) {
        host = String(host).toLowerCase();
        hostdom = String(hostdom).toLowerCase();
        return host === hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') === 0);
    };
    global.dnsDomainLevels = function (host) {
        return String(host).split('.').length - 1;
    };
    global.isResolvable = function (host) {
        return dnsResolve(host) !== null;
    };
    function ipv4(text) {
        var parts = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(text));
        if (!parts)
            return null;
        var value = 0;
        for (var i = 1; i <= 4; ++i) {
            var octet = Number(parts[i]);
            if (octet > 255)
                return null;
            value = value * 256 + octet;
        }
        return value;
    }
    global.isInNet = function (host, pattern, mask) {
        var address = dnsResolve(host);
        var a = address === null ? null : ipv4(address), p = ipv4(pattern), m = ipv4(mask);
        if (a === null || p === null || m === null)
            return false;
        return ((a & m) >>> 0) === ((p & m) >>> 0);
    };
    global.weekdayRange = function () {
        var args = split(arguments);
        if (args.list.length < 1 || args.list.length > 2)
            return false;
        var first = indexOfName(days, args.list[0]);
        var last = args.list.length > 1 ? indexOfName(days, args.list[1]) : first;
        return first >= 0 && last >= 0 && within(now(args.gmt).day, first, last);
    };
    // dateRange(day), (month), (year), or two of a kind as a range, or ranges of day and
    // month, month and year, or day, month and year.
    global.dateRange = function () {
        var args = split(arguments), count = args.list.length;
        if (count < 1 || count > 6 || (count > 1 && count % 2 !== 0))
            return false;
        var fields = [];
        for (var i = 0; i < count; ++i) {
            var value = args.list[i], number = wholeNumber(value), month = indexOfName(months, value);
            if (number >= 1 && number <= 31)
                fields.push({ kind: 'd', value: number });
            else if (number >= 1000)
                fields.push({ kind: 'y', value: number });
            else if (month >= 0)
                fields.push({ kind: 'm', value: month });
            else
                return false;
        }
        var half = count === 1 ? 1 : count / 2;
        var start = fields.slice(0, half), end = count === 1 ? start : fields.slice(half);
        var kinds = start.map(function (f) { return f.kind; }).join('');
        if (['d', 'm', 'y', 'dm', 'my', 'dmy'].indexOf(kinds) < 0 ||
            end.map(function (f) { return f.kind; }).join('') !== kinds)
            return false;
        // The fields named, most significant first, as one number to compare.
        function key(d, m, y) {
            return (kinds.indexOf('y') >= 0 ? y : 0) * 10000 + (kinds.indexOf('m') >= 0 ? m : 0) * 100 +
                   (kinds.indexOf('d') >= 0 ? d : 0);
        }
        function keyOf(list) {
            var d = 0, m = 0, y = 0;
            list.forEach(function (f) {
                if (f.kind === 'd') d = f.value; else if (f.kind === 'm') m = f.value; else y = f.value;
            });
            return key(d, m, y);
        }
        var today = now(args.gmt);
        return within(key(today.date, today.month, today.year), keyOf(start), keyOf(end));
    };
    // timeRange(hour), (hour1, hour2), (hour1, min1, hour2, min2),
    // (hour1, min1, sec1, hour2, min2, sec2).
    global.timeRange = function () {
        var args = split(arguments), count = args.list.length, v = [];
        for (var i = 0; i < count; ++i) {
            v.push(wholeNumber(args.list[i]));
            if (isNaN(v[i]))
                return false;
        }
        var t = now(args.gmt);
        if (count === 1)
            return t.hours === v[0];
        if (count === 2)
            return withinHalfOpen(t.hours, v[0], v[1]);
        if (count === 4)
            return withinHalfOpen(t.hours * 60 + t.minutes, v[0] * 60 + v[1], v[2] * 60 + v[3]);
        if (count === 6)
            return withinHalfOpen(t.hours * 3600 + t.minutes * 60 + t.seconds,
                                  v[0] * 3600 + v[1] * 60 + v[2], v[3] * 3600 + v[4] * 60 + v[5]);
        return false;
    };
})(this);
)JS";

// The host name as the script is given it.
std::string scriptHost(const URL& url)
{
    return Foundation::lowercase(url.host().value_or(""));
}

// What the script is given: no user name, password or fragment, and for https only the
// origin.
std::string urlForScript(const URL& url)
{
    std::string host = scriptHost(url);
    std::string scheme = Foundation::lowercase(url.scheme().value_or(""));
    std::string text = scheme + "://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host);
    if (url.port())
        text.append(":").append(std::to_string(*url.port()));
    if (scheme == "https")
        return text + "/";
    std::string path = url.percentEncodedPath();
    text += path.empty() ? "/" : path;
    if (url.query())
        text += "?" + *url.query();
    return text;
}

// Calls the script's FindProxyForURL and tells a text answer ("S" and the text) from any
// other ("T" and its type).
constexpr const char* AnswerScript = R"JS(
function (url, host) {
    var answer = FindProxyForURL(url, host);
    return typeof answer === 'string' ? 'S' + answer : 'T' + (answer === null ? 'null' : typeof answer);
}
)JS";

// The failing URL is the one the script was given: no credentials travel in errors.
ErrorPtr pacError(const std::string& description, const URL& url)
{
    return CFNetwork::networkError(CFNetwork::ErrorDomainCFNetwork, CFNetwork::ErrorPACFileError,
                                   "Proxy auto-configuration script failed: " + description,
                                   urlForScript(url));
}

// Letters, digits, "-" and "_" in dot-separated labels of at most 63, 253 in all.
bool isHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (const std::string& label : Foundation::componentsSeparatedByString(host, ".")) {
        if (label.empty() || label.size() > 63)
            return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
                return false;
    }
    return true;
}

// The first IPv4 address of `host` from the system resolver, or nothing. Literal addresses
// answer themselves; reserved ".invalid" names are never looked up (they never resolve).
std::optional<std::string> resolveIPv4(const std::string& host)
{
    std::string name = Foundation::lowercase(host);
    if (!isHostName(name) || name == "invalid" || Foundation::hasSuffix(name, ".invalid") ||
        !CFNetwork::HostTable::mayLookUp(name))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &results) != 0 || !results)
        return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(results->ai_addr);
    bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(results);
    return ok ? std::optional<std::string>(text) : std::nullopt;
}

// The IPv4 address of the first interface that is up and not loopback, else loopback's.
std::string ownIPv4Address()
{
    std::string answer = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return answer;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP) ||
            (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                      sizeof text)) {
            answer = text;
            break;
        }
    }
    freeifaddrs(list);
    return answer;
}

// Shell-style matching of a whole text: "*" any run of characters, "?" one character,
// everything else itself. Backtracks only to the last "*", so it takes at most
// text × pattern steps whatever the pattern.
bool shellMatch(std::u16string_view text, std::u16string_view pattern)
{
    size_t t = 0, p = 0;
    std::optional<size_t> star;
    size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (star) {
            p = *star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::string argumentText(duk_context* context, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, index, &length);
    return std::string(text ? text : "", text ? length : 0);
}

void installHelpers(ScriptHeap& heap)
{
    duk_context* context = heap.context();
    duk_push_global_object(context);
    heap.defineFunction(
        -1, "dnsResolve",
        [](duk_context* c) -> duk_ret_t {
            std::optional<std::string> address = resolveIPv4(argumentText(c, 0));
            if (address)
                duk_push_lstring(c, address->data(), address->size());
            else
                duk_push_null(c);
            return 1;
        },
        1);
    heap.defineFunction(
        -1, "myIpAddress",
        [](duk_context* c) -> duk_ret_t {
            duk_push_string(c, ownIPv4Address().c_str());
            return 1;
        },
        0);
    heap.defineFunction(
        -1, "shExpMatch",
        [](duk_context* c) -> duk_ret_t {
            duk_push_boolean(c, shellMatch(Foundation::toUTF16(argumentText(c, 0)),
                                           Foundation::toUTF16(argumentText(c, 1))));
            return 1;
        },
        2);
    duk_pop(context);
    ScriptOutcome outcome = heap.run(HelperScript, "pac-helpers.js");
    if (!outcome.ok)
        throw std::logic_error("PAC helpers: " + outcome.error);
}

std::optional<Dictionary> parseEntry(std::string_view entry)
{
    size_t space = entry.find_first_of(" \t");
    std::string keyword = Foundation::uppercase(entry.substr(0, space));
    if (space == std::string_view::npos)
        return keyword == "DIRECT"
                   ? std::optional(Dictionary{{CFNetwork::ProxyTypeKey, CFNetwork::ProxyTypeNone}})
                   : std::nullopt;
    const char* type = keyword == "PROXY"   ? CFNetwork::ProxyTypeHTTP
                       : keyword == "SOCKS" ? CFNetwork::ProxyTypeSOCKS
                                            : nullptr;
    std::string address = Foundation::trim(entry.substr(space));
    size_t colon = address.rfind(':');
    if (!type || colon == std::string::npos)
        return std::nullopt;
    std::string host = address.substr(0, colon);
    std::string_view digits = std::string_view(address).substr(colon + 1);
    int port = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (!isHostName(host) || digits.empty() || digits.size() > 5 || failure != std::errc() ||
        end != digits.data() + digits.size() || port < 1 || port > 65535)
        return std::nullopt;
    return Dictionary{{CFNetwork::ProxyTypeKey, type},
                      {CFNetwork::ProxyHostNameKey, host},
                      {CFNetwork::ProxyPortNumberKey, port}};
}

} // namespace

std::optional<std::string> ProxyAutoConfig::findProxyForURL(std::string_view script, const URL& url,
                                                            ErrorPtr* error, ScriptLimits limits)
{
    auto fail = [&](const std::string& description) -> std::optional<std::string> {
        if (error)
            *error = pacError(description, url);
        return std::nullopt;
    };
    if (error)
        *error = nullptr;
    ScriptHeap heap(limits);
    installHelpers(heap);
    ScriptOutcome loaded = heap.run(script, "proxy.pac");
    if (!loaded.ok)
        return fail(loaded.stopped ? "it ran out of time" : loaded.error);

    // Everything that may run the script's code (even reading FindProxyForURL, which may be
    // an accessor) happens inside a protected call with the time limit.
    duk_context* context = heap.context();
    if (duk_pcompile_string(context, DUK_COMPILE_FUNCTION, AnswerScript) != 0) {
        duk_pop(context);
        throw std::logic_error("PAC answer function does not compile");
    }
    std::string address = urlForScript(url), host = scriptHost(url);
    duk_push_lstring(context, address.data(), address.size());
    duk_push_lstring(context, host.data(), host.size());
    ScriptOutcome answered = heap.call(2);
    if (!answered.ok)
        return fail(answered.stopped ? "it ran out of time" : answered.error);
    if (!Foundation::hasPrefix(answered.value, "S"))
        return fail("FindProxyForURL answered " + answered.value.substr(1));
    return answered.value.substr(1);
}

std::optional<Array> ProxyAutoConfig::proxiesForURL(std::string_view script, const URL& url, ErrorPtr* error,
                                                    ScriptLimits limits)
{
    std::optional<std::string> answer = findProxyForURL(script, url, error, limits);
    if (!answer)
        return std::nullopt;
    std::optional<Array> proxies = parseAnswer(*answer);
    if (!proxies && error)
        *error = pacError("FindProxyForURL answered something that names no proxies", url);
    return proxies;
}

std::optional<Array> ProxyAutoConfig::parseAnswer(std::string_view answer)
{
    Array proxies;
    for (const std::string& part : Foundation::componentsSeparatedByString(answer, ";")) {
        std::string entry = Foundation::trim(part);
        if (entry.empty())
            continue;
        std::optional<Dictionary> proxy = parseEntry(entry);
        if (!proxy)
            return std::nullopt;
        proxies.emplace_back(std::move(*proxy));
    }
    return proxies;
}

} // namespace WebKit
