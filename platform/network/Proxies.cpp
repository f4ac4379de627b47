#include "platform/network/Proxies.h"

#include "platform/foundation/String.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <mutex>

namespace CFNetwork {

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::URL;
using Foundation::Value;

namespace {

std::mutex s_overrideMutex;
std::optional<Dictionary> s_override;

struct ProxyAddress {
    std::string scheme;
    std::string host;
    int port;
};

// "http://user:pw@host:3128/", "host:3128", "socks5h://[::1]:1080": the proxy's host and
// port, the port defaulting by scheme (socks 1080, https 443, otherwise 80).
std::optional<ProxyAddress> parseProxy(std::string_view text)
{
    std::string value = Foundation::trim(text);
    if (value.empty())
        return std::nullopt;
    if (value.find("://") == std::string::npos)
        value = "http://" + value;
    std::optional<URL> url = URL::fromString(value);
    if (!url || !url->host() || url->host()->empty())
        return std::nullopt;
    std::string scheme = Foundation::lowercase(url->scheme().value_or("http"));
    int defaultPort = Foundation::hasPrefix(scheme, "socks") ? 1080 : scheme == "https" ? 443 : 80;
    return ProxyAddress{scheme, *url->host(), url->port().value_or(defaultPort)};
}

std::optional<std::string>
firstVariable(const std::function<std::optional<std::string>(std::string_view)>& lookup,
              std::string_view lower, std::string_view upper)
{
    for (std::string_view name : {lower, upper}) {
        std::optional<std::string> value = lookup(name);
        if (value && !Foundation::trim(*value).empty())
            return value;
    }
    return std::nullopt;
}

void setProxy(Dictionary& settings, const char* enable, const char* host, const char* port,
              const ProxyAddress& proxy)
{
    settings.set(enable, 1);
    settings.set(host, proxy.host);
    settings.set(port, proxy.port);
}

std::optional<uint32_t> parseIPv4(std::string_view text)
{
    in_addr address{};
    if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

// "10.0.0.0/8" or the platform's short form "169.254/16".
bool matchesIPv4Range(uint32_t host, std::string_view entry)
{
    size_t slash = entry.find('/');
    if (slash == std::string_view::npos)
        return false;
    std::vector<std::string> octets = Foundation::componentsSeparatedByString(entry.substr(0, slash), ".");
    if (octets.empty() || octets.size() > 4)
        return false;
    uint32_t network = 0;
    for (size_t i = 0; i < 4; ++i) {
        int octet = i < octets.size() ? Foundation::intValue(octets[i]) : 0;
        if (octet < 0 || octet > 255)
            return false;
        network = (network << 8) | uint32_t(octet);
    }
    int bits = Foundation::intValue(entry.substr(slash + 1));
    if (bits < 0 || bits > 32)
        return false;
    uint32_t mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
    return (host & mask) == (network & mask);
}

bool isException(const std::string& host, const Value& exceptions)
{
    std::optional<uint32_t> hostAddress = parseIPv4(host);
    for (const Value& item : exceptions.array()) {
        std::string entry = Foundation::lowercase(Foundation::trim(item.stringValue()));
        if (entry == "*")
            return true;
        if (hostAddress && matchesIPv4Range(*hostAddress, entry))
            return true;
        if (Foundation::hasPrefix(entry, "*"))
            entry.erase(0, 1);
        if (Foundation::hasPrefix(entry, "."))
            entry.erase(0, 1);
        if (entry.empty())
            continue;
        if (host == entry || Foundation::hasSuffix(host, "." + entry))
            return true;
    }
    return false;
}

bool isLoopback(const std::string& host)
{
    if (host == "localhost" || Foundation::hasSuffix(host, ".localhost") || host == "::1")
        return true;
    std::optional<uint32_t> address = parseIPv4(host);
    return address && (*address >> 24) == 127;
}

Dictionary proxyEntry(const char* type, const Dictionary& settings, const char* hostKey, const char* portKey)
{
    Dictionary entry;
    entry.set(ProxyTypeKey, type);
    entry.set(ProxyHostNameKey, settings[hostKey].stringValue());
    entry.set(ProxyPortNumberKey, settings[portKey].intValue());
    return entry;
}

Array direct()
{
    return Array{Value(Dictionary{{ProxyTypeKey, ProxyTypeNone}})};
}

} // namespace

Dictionary
proxySettingsFromEnvironment(const std::function<std::optional<std::string>(std::string_view)>& lookup)
{
    Dictionary settings;
    std::optional<ProxyAddress> http, https, all;
    if (auto value = firstVariable(lookup, "http_proxy", "HTTP_PROXY"))
        http = parseProxy(*value);
    if (auto value = firstVariable(lookup, "https_proxy", "HTTPS_PROXY"))
        https = parseProxy(*value);
    if (auto value = firstVariable(lookup, "all_proxy", "ALL_PROXY"))
        all = parseProxy(*value);
    // all_proxy stands in for the other two; a SOCKS one becomes the SOCKS proxy.
    if (all && Foundation::hasPrefix(all->scheme, "socks")) {
        setProxy(settings, NetworkProxiesSOCKSEnable, NetworkProxiesSOCKSProxy, NetworkProxiesSOCKSPort,
                 *all);
        all.reset();
    }
    if (!http)
        http = all;
    if (!https)
        https = all;
    if (http)
        setProxy(settings, NetworkProxiesHTTPEnable, NetworkProxiesHTTPProxy, NetworkProxiesHTTPPort, *http);
    if (https)
        setProxy(settings, NetworkProxiesHTTPSEnable, NetworkProxiesHTTPSProxy, NetworkProxiesHTTPSPort,
                 *https);
    if (auto value = firstVariable(lookup, "no_proxy", "NO_PROXY")) {
        Array exceptions;
        for (const std::string& part : Foundation::componentsSeparatedByString(*value, ",")) {
            std::string entry = Foundation::trim(part);
            if (!entry.empty())
                exceptions.emplace_back(entry);
        }
        settings.set(NetworkProxiesExceptionsList, std::move(exceptions));
    }
    return settings;
}

Dictionary copySystemProxySettings()
{
    {
        std::lock_guard lock(s_overrideMutex);
        if (s_override)
            return *s_override;
    }
    return proxySettingsFromEnvironment([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

void setSystemProxySettingsOverride(std::optional<Dictionary> settings)
{
    std::lock_guard lock(s_overrideMutex);
    s_override = std::move(settings);
}

Array copyProxiesForURL(const URL& url, const Dictionary& settings)
{
    std::string scheme = Foundation::lowercase(url.scheme().value_or(""));
    std::string host = Foundation::lowercase(url.host().value_or(""));
    if ((scheme != "http" && scheme != "https") || host.empty() || isLoopback(host))
        return direct();
    if (isException(host, settings[NetworkProxiesExceptionsList]))
        return direct();
    if (settings[NetworkProxiesExcludeSimpleHostnames].boolValue() && host.find('.') == std::string::npos &&
        !parseIPv4(host))
        return direct();

    const Value& autoConfigURL = settings[NetworkProxiesProxyAutoConfigURLString];
    if (settings[NetworkProxiesProxyAutoConfigEnable].boolValue() && !autoConfigURL.stringValue().empty()) {
        Dictionary entry;
        entry.set(ProxyTypeKey, ProxyTypeAutoConfigurationURL);
        entry.set(ProxyAutoConfigurationURLKey, autoConfigURL.stringValue());
        return Array{Value(std::move(entry))};
    }
    if (scheme == "https" && settings[NetworkProxiesHTTPSEnable].boolValue() &&
        !settings[NetworkProxiesHTTPSProxy].stringValue().empty())
        return Array{
            Value(proxyEntry(ProxyTypeHTTPS, settings, NetworkProxiesHTTPSProxy, NetworkProxiesHTTPSPort))};
    if (scheme == "http" && settings[NetworkProxiesHTTPEnable].boolValue() &&
        !settings[NetworkProxiesHTTPProxy].stringValue().empty())
        return Array{
            Value(proxyEntry(ProxyTypeHTTP, settings, NetworkProxiesHTTPProxy, NetworkProxiesHTTPPort))};
    if (settings[NetworkProxiesSOCKSEnable].boolValue() &&
        !settings[NetworkProxiesSOCKSProxy].stringValue().empty())
        return Array{
            Value(proxyEntry(ProxyTypeSOCKS, settings, NetworkProxiesSOCKSProxy, NetworkProxiesSOCKSPort))};
    return direct();
}

} // namespace CFNetwork
