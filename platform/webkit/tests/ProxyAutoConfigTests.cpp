#include "platform/webkit/ProxyAutoConfig.h"

#include "platform/network/NetworkError.h"
#include "platform/network/Proxies.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using Foundation::URL;
using WebKit::ProxyAutoConfig;

namespace {

// What `expression` comes to inside FindProxyForURL, as text.
std::string valueOf(const std::string& expression)
{
    Foundation::ErrorPtr error;
    auto answer = ProxyAutoConfig::findProxyForURL("function FindProxyForURL(url, host) { return String(" +
                                                       expression + "); }",
                                                   *URL::fromString("http://catalogue.test/"), &error);
    EXPECT_FALSE(error) << expression << ": " << (error ? error->localizedDescription() : "");
    return answer.value_or("(failed)");
}

// One line per proxy: "DIRECT", "HTTP host:port" or "SOCKS host:port".
std::string describe(const Foundation::Array& proxies)
{
    std::string text;
    for (const auto& proxy : proxies) {
        std::string type = proxy[CFNetwork::ProxyTypeKey].stringValue();
        text += type == CFNetwork::ProxyTypeNone
                    ? "DIRECT"
                    : (type == CFNetwork::ProxyTypeSOCKS ? "SOCKS " : "HTTP ") +
                          proxy[CFNetwork::ProxyHostNameKey].stringValue() + ":" +
                          std::to_string(proxy[CFNetwork::ProxyPortNumberKey].intValue());
        text += ";";
    }
    return text;
}

struct HelperCase {
    const char* expression;
    const char* value;
};

void expectCases(const std::vector<HelperCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(c.expression), c.value) << c.expression;
}

// The manual clock starts on Tuesday 14 November 2023, 22:13:20 UTC.
TEST(ProxyAutoConfig, HelperFunctionsAnswerAsThePACConventionsSay)
{
    Testing::ManualClock clock;
    expectCases({
        {"shExpMatch('http://home.example/a/b', '*/a/*')", "true"},
        {"shExpMatch('www.example.com', '*.example.\?\?\?')", "true"},
        {"shExpMatch('www.example.com', '*.example.\?\?')", "false"},
        {"shExpMatch('a.b', 'a?b')", "true"},
        {"shExpMatch('axb', 'a.b')", "false"}, // "." is itself, not any character
        {"shExpMatch('a(b', 'a(*')", "true"},
        {"shExpMatch('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', '*a*a*a*a*a*a*a*a*a*a*b')", "false"},
        {"shExpMatch('', '*')", "true"},
        {"dnsDomainIs('www.example.com', '.example.com')", "true"},
        {"dnsDomainIs('WWW.Example.com', '.example.com')", "true"},
        {"dnsDomainIs('www', '.example.com')", "false"},
        {"localHostOrDomainIs('www.example.com', 'www.example.com')", "true"},
        {"localHostOrDomainIs('www', 'www.example.com')", "true"},
        {"localHostOrDomainIs('www.other.com', 'www.example.com')", "false"},
        {"localHostOrDomainIs('home.example.com', 'www.example.com')", "false"},
        {"dnsDomainLevels('www')", "0"},
        {"dnsDomainLevels('www.example.com')", "2"},
        {"isPlainHostName('www')", "true"},
        {"isPlainHostName('www.example')", "false"},
        {"isInNet('10.1.2.3', '10.1.0.0', '255.255.0.0')", "true"},
        {"isInNet('10.2.2.3', '10.1.0.0', '255.255.0.0')", "false"},
        {"isInNet('192.168.1.200', '192.168.1.128', '255.255.255.128')", "true"},
        {"isInNet('localhost', '127.0.0.0', '255.0.0.0')", "true"},
        {"isInNet('nothing.invalid', '0.0.0.0', '0.0.0.0')", "false"},
        {"isInNet('10.1.2.3', '10.1.0.0', 'junk')", "false"},
        {"dnsResolve('localhost')", "127.0.0.1"},
        {"dnsResolve('127.0.0.1')", "127.0.0.1"},
        {"dnsResolve('nothing.invalid')", "null"},
        {"dnsResolve('bad name')", "null"},
        {"isResolvable('localhost')", "true"},
        {"isResolvable('nothing.invalid')", "false"},
        {"/^\\d+\\.\\d+\\.\\d+\\.\\d+$/.test(myIpAddress())", "true"},
        {"weekdayRange('TUE')", "true"},
        {"weekdayRange('MON', 'WED')", "true"},
        {"weekdayRange('WED', 'FRI')", "false"},
        {"weekdayRange('SAT', 'TUE')", "true"}, // wraps over the week's end
        {"weekdayRange('WED', 'MON')", "false"},
        {"weekdayRange('XYZ')", "false"},
        {"dateRange(14)", "true"},
        {"dateRange(1, 13)", "false"},
        {"dateRange('NOV')", "true"},
        {"dateRange('OCT', 'JAN')", "true"}, // wraps over the year's end
        {"dateRange('DEC', 'FEB')", "false"},
        {"dateRange(2023)", "true"},
        {"dateRange(2020, 2022)", "false"},
        {"dateRange(10, 'NOV', 20, 'NOV')", "true"},
        {"dateRange(20, 'DEC', 10, 'JAN')", "false"},
        {"dateRange(1, 'NOV', 14, 'NOV')", "true"},
        {"dateRange('NOV', 2023, 'DEC', 2023)", "true"},
        {"dateRange(1, 'JAN', 2023, 31, 'DEC', 2023)", "true"},
        {"dateRange(15, 'NOV', 2023, 1, 'JAN', 2024)", "false"},
        {"dateRange(1, 2, 3)", "false"},
        {"timeRange(22)", "true"},
        {"timeRange(21)", "false"},
        {"timeRange(22, 23)", "true"},
        {"timeRange(21, 22)", "false"}, // the end hour is not part of the range
        {"timeRange(20, 2)", "true"},   // wraps over midnight
        {"timeRange(23, 22)", "false"},
        {"timeRange(22, 13, 22, 14)", "true"},
        {"timeRange(22, 14, 23, 0)", "false"},
        {"timeRange(22, 13, 20, 22, 13, 21)", "true"},
        {"timeRange(22, 13, 21, 22, 13, 30)", "false"},
    });
}

TEST(ProxyAutoConfig, GMTReadsUniversalTimeInsteadOfLocalTime)
{
    // Three hours east of UTC it is already Wednesday 15 November, 01:13:20.
    setenv("TZ", "UTC-3", 1);
    tzset();
    Testing::ManualClock clock;
    expectCases({
        {"timeRange(1)", "true"},
        {"timeRange(22)", "false"},
        {"timeRange(22, 'GMT')", "true"},
        {"timeRange(22, 13, 22, 14, 'GMT')", "true"},
        {"weekdayRange('WED')", "true"},
        {"weekdayRange('TUE', 'GMT')", "true"},
        {"weekdayRange('MON', 'TUE', 'GMT')", "true"},
        {"dateRange(15)", "true"},
        {"dateRange(14, 'GMT')", "true"},
    });
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST(ProxyAutoConfig, AnswersAreParsedStrictly)
{
    struct Case {
        const char* answer;
        std::optional<std::string> proxies;
    } cases[] = {
        {"PROXY a:1; PROXY b:2; DIRECT", "HTTP a:1;HTTP b:2;DIRECT;"},
        {"DIRECT", "DIRECT;"},
        {"proxy 127.0.0.1:8080;", "HTTP 127.0.0.1:8080;"},
        {" SOCKS  socks.example:1080 ;DIRECT", "SOCKS socks.example:1080;DIRECT;"},
        {"", ""},
        {"PROXY a", std::nullopt},
        {"PROXY a:", std::nullopt},
        {"PROXY a:0", std::nullopt},
        {"PROXY a:65536", std::nullopt},
        {"PROXY a:1x", std::nullopt},
        {"PROXY a:-1", std::nullopt},
        {"PROXY :80", std::nullopt},
        {"PROXY a..b:80", std::nullopt},
        {"PROXY a b:80", std::nullopt},
        {"PROXY http://a:80", std::nullopt},
        {"PROXY a:80/x", std::nullopt},
        {"HTTPS a:443", std::nullopt},
        {"DIRECT a:1", std::nullopt},
        {"PROXY a:1; nonsense", std::nullopt},
        {"junk", std::nullopt},
    };
    for (const auto& c : cases) {
        auto proxies = ProxyAutoConfig::parseAnswer(c.answer);
        EXPECT_EQ(proxies ? std::optional(describe(*proxies)) : std::nullopt, c.proxies) << c.answer;
    }
}

TEST(ProxyAutoConfig, TheScriptSeesTheURLWithoutCredentialsAndHttpsOnlyToItsOrigin)
{
    const char* script = "function FindProxyForURL(url, host) { return url + ' ' + host; }";
    struct Case {
        const char* url;
        const char* seen;
    } cases[] = {
        {"http://user:pw@Catalogue.test:8080/a/b?c=d#e", "http://catalogue.test:8080/a/b?c=d catalogue.test"},
        {"http://catalogue.test", "http://catalogue.test/ catalogue.test"},
        {"https://user@secure.test/account?token=1", "https://secure.test/ secure.test"},
        {"https://secure.test:8443/a", "https://secure.test:8443/ secure.test"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProxyAutoConfig::findProxyForURL(script, *URL::fromString(c.url)), c.seen) << c.url;
}

TEST(ProxyAutoConfig, ScriptsThatFailGiveAnErrorAndNoProxies)
{
    WebKit::ScriptLimits limits = ProxyAutoConfig::DefaultLimits;
    limits.seconds = 1.0; // the helpers themselves need some time on a busy machine
    const char* scripts[] = {
        "function FindProxyForURL(url, host) { throw new Error('no'); }",
        "function FindProxyForURL(url, host) { for (;;) {} }",
        "function FindProxyForURL(url, host) { try { for (;;) {} } catch (e) {} return 'DIRECT'; }",
        "for (;;) {}",
        "this is not a script",
        "var FindProxyForURL = 'DIRECT';",
        "var other = 1;",
        "Object.defineProperty(this, 'FindProxyForURL', { get: function () { throw 1; } });",
        "function FindProxyForURL(url, host) { return 42; }",
        "function FindProxyForURL(url, host) { return null; }",
        "function FindProxyForURL(url, host) { return { toString: function () { return 'DIRECT'; } }; }",
        "function FindProxyForURL(url, host) { return 'PROXY nowhere'; }",
    };
    for (const char* script : scripts) {
        Foundation::ErrorPtr error;
        auto proxies = ProxyAutoConfig::proxiesForURL(script, *URL::fromString("http://catalogue.test/"),
                                                      &error, limits);
        EXPECT_FALSE(proxies) << script;
        ASSERT_TRUE(error) << script;
        EXPECT_EQ(error->domain(), CFNetwork::ErrorDomainCFNetwork);
        EXPECT_EQ(error->code(), CFNetwork::ErrorPACFileError);
    }
}

} // namespace
