// Proxy auto-configuration: runs a PAC script's `FindProxyForURL(url, host)` for a URL and
// answers the proxies it names, as the platform's network configuration does for a system
// setting that points to a script.
//
// A script is outside input run by design, so it runs in a script heap of its own with a
// memory cap and a time limit, made for the one evaluation and destroyed after it: nothing a
// script leaves behind reaches the next URL, and any thread may evaluate (a heap belongs to
// the thread that made it). Besides the language's own objects the script reaches only the
// standard helper functions: isPlainHostName, dnsDomainIs, localHostOrDomainIs, isResolvable,
// isInNet, dnsResolve, myIpAddress, dnsDomainLevels, shExpMatch, weekdayRange, dateRange and
// timeRange (their dates and times read the system clock, local time unless the last argument
// is "GMT"). Names are resolved to IPv4 addresses with the system resolver; names under
// ".invalid" never resolve and are not looked up.
//
// The script sees the URL without its user name, password and fragment, and an https URL
// only down to its origin ("https://host:port/"), so neither credentials nor the secure part
// of an address can travel out through the names a script resolves.
//
//     Foundation::ErrorPtr error;
//     auto proxies = WebKit::ProxyAutoConfig::proxiesForURL(script, url, &error);
//     // proxies: [{kCFProxyTypeKey: kCFProxyTypeHTTP, kCFProxyHostNameKey: "a", ...}, ...]
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/webkit/ScriptHeap.h"

#include <optional>
#include <string>
#include <string_view>

namespace WebKit {

class ProxyAutoConfig {
public:
    // What one evaluation may use: 16 MiB and 2 seconds.
    static constexpr ScriptLimits DefaultLimits{.memoryBytes = 16u << 20, .seconds = 2.0};

    // The proxies `script` names for `url`, the one to use first, as the platform's proxy
    // descriptions (a type, and for a proxy its host and port; "DIRECT" is an entry of type
    // none). An empty answer is an empty list. Nothing, with `error` set (the platform's PAC
    // file error), when the script does not compile, throws, runs out of time or memory,
    // defines no FindProxyForURL, answers something that is not a string, or answers a
    // string that is not a well-formed list.
    static std::optional<Foundation::Array> proxiesForURL(std::string_view script, const Foundation::URL& url,
                                                          Foundation::ErrorPtr* error = nullptr,
                                                          ScriptLimits limits = DefaultLimits);

    // The text FindProxyForURL answers for `url` (the same failures, before parsing).
    static std::optional<std::string> findProxyForURL(std::string_view script, const Foundation::URL& url,
                                                      Foundation::ErrorPtr* error = nullptr,
                                                      ScriptLimits limits = DefaultLimits);

    // A FindProxyForURL answer ("PROXY host:port; SOCKS host:port; DIRECT") as proxy
    // descriptions. Entries are separated by ";" (empty ones skipped); keywords are read
    // without case; a proxy needs a host name or IPv4 address and a port from 1 to 65535.
    // Nothing when any entry is malformed or names another kind of proxy.
    static std::optional<Foundation::Array> parseAnswer(std::string_view answer);
};

} // namespace WebKit
