// Choosing the proxy: the one set on the request, the system's from the environment (HTTP,
// HTTPS through CONNECT, SOCKS, exceptions, loopback), auto-configuration scripts that are
// not run, and requests that really go through a forward proxy and a tunnel to TLS.
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/network/Proxies.h"
#include "platform/network/TrustSettings.h"
#include "testing/ForwardProxy.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

#include <map>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

// Installs the proxy settings an environment with these variables gives, for the test's life.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(std::map<std::string, std::string> variables)
    {
        CFNetwork::setSystemProxySettingsOverride(CFNetwork::proxySettingsFromEnvironment(
            [variables](std::string_view name) -> std::optional<std::string> {
                auto found = variables.find(std::string(name));
                return found == variables.end() ? std::nullopt : std::optional(found->second);
            }));
    }
    ~ProxyEnvironment() { CFNetwork::setSystemProxySettingsOverride(std::nullopt); }
};

TEST(HttpRequestProxies, TheSystemSettingsChooseTheProxyForEachURL)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::string url;
        std::optional<std::string> host;
        int port;
        std::optional<std::string> type;
    };
    const std::vector<Case> cases = {
        {{{"http_proxy", "http://127.0.0.1:3128"}},
         "http://catalogue.test/a",
         "127.0.0.1",
         3128,
         "kCFProxyTypeHTTP"},
        {{{"http_proxy", "http://127.0.0.1:3128"}},
         "https://catalogue.test/a",
         std::nullopt,
         0,
         std::nullopt},
        {{{"https_proxy", "127.0.0.1:8443"}},
         "https://catalogue.test/a",
         "127.0.0.1",
         8443,
         "kCFProxyTypeHTTPS"},
        {{{"all_proxy", "socks5h://127.0.0.1:1080"}},
         "http://catalogue.test/a",
         "127.0.0.1",
         1080,
         "kCFProxyTypeSOCKS"},
        {{{"http_proxy", "http://127.0.0.1:3128"}, {"no_proxy", "catalogue.test"}},
         "http://catalogue.test/a",
         std::nullopt,
         0,
         std::nullopt},
        {{{"http_proxy", "http://127.0.0.1:3128"}, {"no_proxy", ".test"}},
         "http://images.catalogue.test/a",
         std::nullopt,
         0,
         std::nullopt},
        {{{"http_proxy", "http://127.0.0.1:3128"}}, "http://127.0.0.1:8080/a", std::nullopt, 0, std::nullopt},
        {{}, "http://catalogue.test/a", std::nullopt, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        ProxyEnvironment environment(c.environment);
        auto request = HttpRequest::requestWithURL(urlOf(c.url));
        EXPECT_TRUE(request->configureProxies()) << c.url;
        EXPECT_EQ(request->proxyHost(), c.host) << c.url;
        EXPECT_EQ(request->proxyPort(), c.port) << c.url;
        EXPECT_EQ(request->proxyType(), c.type) << c.url;
    }

    // A proxy set on the request is kept, whatever the system says.
    ProxyEnvironment environment(std::map<std::string, std::string>{{"http_proxy", "http://127.0.0.1:3128"}});
    auto explicitProxy = HttpRequest::requestWithURL(urlOf("http://catalogue.test/a"));
    explicitProxy->setProxyHost("127.0.0.1");
    explicitProxy->setProxyPort(9999);
    EXPECT_TRUE(explicitProxy->configureProxies());
    EXPECT_EQ(explicitProxy->proxyPort(), 9999);
}

TEST(HttpRequestProxies, AnAutoConfigurationScriptIsNotRunAndTheRequestGoesDirect)
{
    HttpServer server;
    server.on("GET", "/proxy.pac", [](const ServerRequest&, HttpResponse& w) {
        w.setBody("function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:1\"; }");
    });
    server.on("GET", "/data", [](const ServerRequest&, HttpResponse& w) { w.setBody("direct"); });
    ASSERT_TRUE(server.start());
    Dictionary settings{{CFNetwork::NetworkProxiesProxyAutoConfigEnable, Value(1)},
                        {CFNetwork::NetworkProxiesProxyAutoConfigURLString,
                         Value("http://user:pw@127.0.0.1:" + std::to_string(server.port()) + "/proxy.pac")}};
    CFNetwork::setSystemProxySettingsOverride(settings);
    Testing::LogCapture logs;

    // A host the settings apply to (loopback always goes direct before they are read).
    auto request = HttpRequest::requestWithURL(urlOf("http://catalogue.test/data"));
    EXPECT_TRUE(request->configureProxies());
    EXPECT_FALSE(request->proxyHost());
    ASSERT_TRUE(request->PACurl());
    EXPECT_EQ(request->PACurl()->path(), "/proxy.pac");
    EXPECT_TRUE(
        logs.contains("proxy auto-configuration script http://127.0.0.1:" + std::to_string(server.port()) +
                      "/proxy.pac is not run; http://catalogue.test/data connects directly"));
    EXPECT_FALSE(logs.contains("pw@"));

    // The script is never fetched, and a request with a script URL of its own goes direct.
    auto own = HttpRequest::requestWithURL(urlOf(server.url("/data")));
    own->setPACurl(urlOf(server.url("/proxy.pac")));
    own->startSynchronous();
    EXPECT_EQ(own->responseString(), "direct");
    EXPECT_EQ(server.requestCount(), 1u);
    CFNetwork::setSystemProxySettingsOverride(std::nullopt);
}

TEST(HttpRequestProxies, RequestsGoThroughTheProxyTheEnvironmentNames)
{
    auto tls = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    HttpServer origin;
    origin.on("GET", "/plain", [](const ServerRequest&, HttpResponse& w) { w.setBody("plain answer"); });
    ASSERT_TRUE(origin.start());
    HttpServer secure(tls.serverTls());
    secure.on("GET", "/secure", [](const ServerRequest&, HttpResponse& w) { w.setBody("secure answer"); });
    ASSERT_TRUE(secure.start());
    Testing::ForwardProxy proxy;
    ASSERT_TRUE(proxy.start());
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.port());
    ProxyEnvironment environment({{"http_proxy", proxyAddress}, {"https_proxy", proxyAddress}});

    auto plain = HttpRequest::requestWithURL(
        urlOf("http://catalogue.test:" + std::to_string(origin.port()) + "/plain"));
    auto recorder = std::make_shared<Recorder>();
    plain->setDelegate(recorder);
    plain->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(plain->responseString(), "plain answer");
    EXPECT_EQ(proxy.forwardedRequests(), 1u);
    EXPECT_EQ(plain->proxyPort(), proxy.port());

    // https goes through a tunnel; the certificate names 127.0.0.1, not the made-up host.
    auto overTls = HttpRequest::requestWithURL(
        urlOf("https://secure.test:" + std::to_string(secure.port()) + "/secure"));
    overTls->setValidatesSecureCertificate(false);
    overTls->startSynchronous();
    EXPECT_EQ(overTls->error(), nullptr);
    EXPECT_EQ(overTls->responseString(), "secure answer");
    EXPECT_EQ(proxy.tunnelsOpened(), 1u);
    ASSERT_EQ(secure.requestCount(), 1u);
    EXPECT_TRUE(secure.lastRequest()->tls);
}

TEST(HttpRequestProxies, AnExplicitProxyTunnelsToAVerifiedTlsServer)
{
    auto tls = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({tls.caFile});
    HttpServer secure(tls.serverTls());
    secure.on("GET", "/secure", [](const ServerRequest&, HttpResponse& w) { w.setBody("verified"); });
    ASSERT_TRUE(secure.start());
    Testing::ForwardProxy proxy;
    ASSERT_TRUE(proxy.start());

    auto request = HttpRequest::requestWithURL(urlOf(secure.url("/secure")));
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    auto recorder = std::make_shared<Recorder>();
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->error(), nullptr);
    EXPECT_EQ(request->responseString(), "verified");
    EXPECT_EQ(proxy.tunnelsOpened(), 1u);
    ASSERT_FALSE(proxy.requests().empty());
    EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    EXPECT_EQ(proxy.requests()[0].target, "127.0.0.1:" + std::to_string(secure.port()));
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

} // namespace
