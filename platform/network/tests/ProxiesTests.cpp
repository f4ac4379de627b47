#include "platform/network/Proxies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace CFNetwork;
using Foundation::Dictionary;
using Foundation::URL;
using Foundation::Value;

namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

Dictionary settingsFor(const Environment& environment)
{
    return proxySettingsFromEnvironment([&](std::string_view name) -> std::optional<std::string> {
        auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

// "none", "HTTP host:port", "HTTPS host:port", "SOCKS host:port" or "PAC url" for the first proxy.
std::string firstProxy(const char* url, const Dictionary& settings)
{
    Foundation::Array proxies = copyProxiesForURL(*URL::fromString(url), settings);
    if (proxies.empty())
        return "(empty)";
    const Value& proxy = proxies.front();
    std::string type = proxy[ProxyTypeKey].stringValue();
    if (type == ProxyTypeNone)
        return "none";
    if (type == ProxyTypeAutoConfigurationURL)
        return "PAC " + proxy[ProxyAutoConfigurationURLKey].stringValue();
    std::string name = type == ProxyTypeHTTP    ? "HTTP"
                       : type == ProxyTypeHTTPS ? "HTTPS"
                       : type == ProxyTypeSOCKS ? "SOCKS"
                                                : type;
    return name + " " + proxy[ProxyHostNameKey].stringValue() + ":" +
           std::to_string(proxy[ProxyPortNumberKey].intValue());
}

struct ProxyCase {
    Environment environment;
    std::vector<std::pair<const char*, const char*>> expectations; // URL -> first proxy
};

TEST(ProxiesTest, EnvironmentDecidesTheProxyForEachURL)
{
    // clang-format off
    const ProxyCase cases[] = {
        {{{"http_proxy", "http://proxy.corp:3128/"},
          {"no_proxy", "internal.example.com, .corp.example,*.lan, 10.0.0.0/8"}},
         {{"http://www.example.com/a", "HTTP proxy.corp:3128"},
          {"https://www.example.com/", "none"},
          {"http://internal.example.com/", "none"},
          {"http://deep.internal.example.com/", "none"},
          {"http://notinternal.example.com/", "HTTP proxy.corp:3128"},
          {"http://corp.example/", "none"},
          {"http://printer.lan/", "none"},
          {"http://10.1.2.3/", "none"},
          {"http://11.1.2.3/", "HTTP proxy.corp:3128"},
          {"http://127.0.0.1:8080/", "none"},
          {"http://localhost/", "none"},
          {"ftp://files.example.com/", "none"}}},
        // Lower case wins over upper case; each scheme has its own proxy; the port defaults.
        {{{"http_proxy", "lower:2"}, {"HTTP_PROXY", "upper:1"}, {"HTTPS_PROXY", "https://secure.proxy"}},
         {{"http://a.example/", "HTTP lower:2"}, {"https://a.example/", "HTTPS secure.proxy:443"}}},
        {{{"http_proxy", "plain.proxy"}}, {{"http://a.example/", "HTTP plain.proxy:80"}}},
        {{{"all_proxy", "socks5h://socks.proxy"}},
         {{"http://a.example/", "SOCKS socks.proxy:1080"}, {"https://a.example/", "SOCKS socks.proxy:1080"}}},
        {{{"ALL_PROXY", "http://any.proxy:8080"}, {"https_proxy", "tls.proxy:8443"}},
         {{"http://a.example/", "HTTP any.proxy:8080"}, {"https://a.example/", "HTTPS tls.proxy:8443"}}},
        {{{"http_proxy", "proxy:1"}, {"NO_PROXY", "*"}}, {{"http://a.example/", "none"}}},
        {{{"http_proxy", "  "}}, {{"http://a.example/", "none"}}},
        {{}, {{"http://a.example/", "none"}, {"https://a.example/", "none"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Dictionary settings = settingsFor(c.environment);
        for (const auto& [url, expected] : c.expectations) {
            SCOPED_TRACE(url);
            EXPECT_EQ(firstProxy(url, settings), expected);
        }
    }
}

TEST(ProxiesTest, SettingsUseThePlatformKeys)
{
    Dictionary settings = settingsFor({{"http_proxy", "http://proxy.corp:3128"},
                                       {"https_proxy", "proxy.corp:3129"},
                                       {"no_proxy", "a.example, b.example"}});
    EXPECT_EQ(settings, (Dictionary{{"HTTPEnable", 1},
                                    {"HTTPProxy", "proxy.corp"},
                                    {"HTTPPort", 3128},
                                    {"HTTPSEnable", 1},
                                    {"HTTPSProxy", "proxy.corp"},
                                    {"HTTPSPort", 3129},
                                    {"ExceptionsList", Foundation::Array{"a.example", "b.example"}}}));
}

TEST(ProxiesTest, AutoConfigurationIsNamed)
{
    Dictionary settings{{NetworkProxiesProxyAutoConfigEnable, 1},
                        {NetworkProxiesProxyAutoConfigURLString, "http://127.0.0.1:9/proxy.pac"},
                        {NetworkProxiesHTTPEnable, 1},
                        {NetworkProxiesHTTPProxy, "ignored"},
                        {NetworkProxiesHTTPPort, 1}};
    EXPECT_EQ(firstProxy("http://a.example/", settings), "PAC http://127.0.0.1:9/proxy.pac");
}

TEST(ProxiesTest, SystemSettingsComeFromTheOverrideOrTheEnvironment)
{
    setenv("http_proxy", "env.proxy:3128", 1);
    EXPECT_EQ(copySystemProxySettings()[NetworkProxiesHTTPProxy].stringValue(), "env.proxy");
    setSystemProxySettingsOverride(Dictionary{{NetworkProxiesHTTPEnable, 1},
                                              {NetworkProxiesHTTPProxy, "set.proxy"},
                                              {NetworkProxiesHTTPPort, 8080}});
    EXPECT_EQ(firstProxy("http://a.example/", copySystemProxySettings()), "HTTP set.proxy:8080");
    setSystemProxySettingsOverride(std::nullopt);
    EXPECT_EQ(firstProxy("http://a.example/", copySystemProxySettings()), "HTTP env.proxy:3128");
}

} // namespace
