// The system's proxy settings and the proxies to use for a URL, as the platform's network
// configuration answers them. The settings are a dictionary with the platform's keys
// ("HTTPEnable", "HTTPProxy", "HTTPPort", "HTTPSEnable", ..., "ProxyAutoConfigEnable",
// "ProxyAutoConfigURLString", "ExceptionsList"); here they come from the process
// environment as command-line tools read it (http_proxy, https_proxy, all_proxy, no_proxy,
// lower case before upper case), or from an override that a test or a setting installs.
//
// The proxies for a URL are a list of dictionaries, the first being the one to use: a
// type (kCFProxyTypeNone for a direct connection), and for a proxy its host and port, or
// for an auto-configuration entry the script's URL. Hosts in the exceptions list (exact,
// or a parent domain: "example.com", ".example.com", "*.example.com", "*"; IPv4 ranges as
// "10.0.0.0/8" or "169.254/16") and loopback hosts always go direct.
//
// Auto-configuration scripts are run by the page host (WebKit::ProxyAutoConfig), which
// answers the proxies a script names in the same form.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace CFNetwork {

// Keys of the system proxy settings.
inline constexpr const char* NetworkProxiesHTTPEnable = "HTTPEnable";
inline constexpr const char* NetworkProxiesHTTPProxy = "HTTPProxy";
inline constexpr const char* NetworkProxiesHTTPPort = "HTTPPort";
inline constexpr const char* NetworkProxiesHTTPSEnable = "HTTPSEnable";
inline constexpr const char* NetworkProxiesHTTPSProxy = "HTTPSProxy";
inline constexpr const char* NetworkProxiesHTTPSPort = "HTTPSPort";
inline constexpr const char* NetworkProxiesSOCKSEnable = "SOCKSEnable";
inline constexpr const char* NetworkProxiesSOCKSProxy = "SOCKSProxy";
inline constexpr const char* NetworkProxiesSOCKSPort = "SOCKSPort";
inline constexpr const char* NetworkProxiesProxyAutoConfigEnable = "ProxyAutoConfigEnable";
inline constexpr const char* NetworkProxiesProxyAutoConfigURLString = "ProxyAutoConfigURLString";
inline constexpr const char* NetworkProxiesExceptionsList = "ExceptionsList";
inline constexpr const char* NetworkProxiesExcludeSimpleHostnames = "ExcludeSimpleHostnames";

// Keys and types of a proxy description.
inline constexpr const char* ProxyTypeKey = "kCFProxyTypeKey";
inline constexpr const char* ProxyHostNameKey = "kCFProxyHostNameKey";
inline constexpr const char* ProxyPortNumberKey = "kCFProxyPortNumberKey";
inline constexpr const char* ProxyAutoConfigurationURLKey = "kCFProxyAutoConfigurationURLKey";
inline constexpr const char* ProxyAutoConfigurationJavaScriptKey = "kCFProxyAutoConfigurationJavaScriptKey";
inline constexpr const char* ProxyUsernameKey = "kCFProxyUsernameKey";
inline constexpr const char* ProxyPasswordKey = "kCFProxyPasswordKey";
inline constexpr const char* ProxyTypeNone = "kCFProxyTypeNone";
inline constexpr const char* ProxyTypeHTTP = "kCFProxyTypeHTTP";
inline constexpr const char* ProxyTypeHTTPS = "kCFProxyTypeHTTPS";
inline constexpr const char* ProxyTypeSOCKS = "kCFProxyTypeSOCKS";
inline constexpr const char* ProxyTypeFTP = "kCFProxyTypeFTP";
inline constexpr const char* ProxyTypeAutoConfigurationURL = "kCFProxyTypeAutoConfigurationURL";
inline constexpr const char* ProxyTypeAutoConfigurationJavaScript = "kCFProxyTypeAutoConfigurationJavaScript";

// The override when one is installed, else the settings of the process environment.
Foundation::Dictionary copySystemProxySettings();
// Settings from an environment: `lookup` answers a variable's value, or nothing.
Foundation::Dictionary
proxySettingsFromEnvironment(const std::function<std::optional<std::string>(std::string_view)>& lookup);
// Replaces the system settings for the process (nothing: back to the environment).
void setSystemProxySettingsOverride(std::optional<Foundation::Dictionary> settings);

// The proxies for `url` under `settings`; never empty (a direct connection is one entry).
// The script URL of an auto-configuration entry is a text.
Foundation::Array copyProxiesForURL(const Foundation::URL& url, const Foundation::Dictionary& settings);

} // namespace CFNetwork
