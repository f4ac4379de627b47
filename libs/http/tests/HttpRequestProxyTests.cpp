// Choosing the proxy: the one set on the request, the system's from the environment (HTTP,
// HTTPS through CONNECT, SOCKS, exceptions, loopback), auto-configuration scripts fetched and
// run (or failing the request), and requests that really go through a forward proxy and a
// tunnel to TLS.
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/Proxies.h"
#include "platform/network/TrustSettings.h"
#include "testing/ForwardProxy.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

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

// The far ends of the requests on loopback: an origin answering "/plain" with "plain answer",
// a forward proxy and, when asked for, a TLS origin answering "/secure" with "secure answer".
struct FarEnds {
    explicit FarEnds(bool withTls = false)
    {
        origin.on("GET", "/plain", [](const ServerRequest&, HttpResponse& w) { w.setBody("plain answer"); });
        EXPECT_TRUE(origin.start());
        EXPECT_TRUE(proxy.start());
        if (!withTls)
            return;
        tls = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
        secure.emplace(tls->serverTls());
        secure->on("GET", "/secure",
                   [](const ServerRequest&, HttpResponse& w) { w.setBody("secure answer"); });
        EXPECT_TRUE(secure->start());
    }
    // "/plain" at a made-up host: only a proxy reaches it.
    std::string plainAtMadeUpHost() const
    {
        return "http://catalogue.test:" + std::to_string(origin.port()) + "/plain";
    }

    std::optional<Testing::TlsCredentials> tls;
    HttpServer origin;
    Testing::ForwardProxy proxy;
    std::optional<HttpServer> secure;
};

// Starts the request on the shared queue and runs the main loop until it has reported its end.
std::shared_ptr<Recorder> runAsynchronously(const std::shared_ptr<HttpRequest>& request)
{
    auto recorder = std::make_shared<Recorder>();
    request->setDelegate(recorder);
    request->startAsynchronous();
    EXPECT_TRUE(runUntilDone(*recorder));
    return recorder;
}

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

// Points the system settings at an auto-configuration script, for the test's life.
class AutoConfigSetting {
public:
    explicit AutoConfigSetting(const std::string& scriptURL)
    {
        CFNetwork::setSystemProxySettingsOverride(
            Dictionary{{CFNetwork::NetworkProxiesProxyAutoConfigEnable, Value(1)},
                       {CFNetwork::NetworkProxiesProxyAutoConfigURLString, Value(scriptURL)}});
    }
    ~AutoConfigSetting() { CFNetwork::setSystemProxySettingsOverride(std::nullopt); }
};

// A script that sends http through the proxy on `port` and everything else direct.
std::string httpThroughProxyScript(uint16_t port)
{
    return "function FindProxyForURL(url, host) {\n"
           "    if (shExpMatch(url, 'http:*')) return 'PROXY 127.0.0.1:" +
           std::to_string(port) +
           "; DIRECT';\n"
           "    return 'DIRECT';\n"
           "}\n";
}

TEST(HttpRequestProxies, TheAutoConfigurationScriptSendsHttpThroughItsProxyAndHttpsDirect)
{
    FarEnds ends(true);
    HttpServer scripts;
    scripts.on("GET", "/proxy.pac", [&](const ServerRequest&, HttpResponse& w) {
        w.setBody(httpThroughProxyScript(ends.proxy.port()), "application/x-ns-proxy-autoconfig");
    });
    ASSERT_TRUE(scripts.start());
    AutoConfigSetting setting("http://user:pw@127.0.0.1:" + std::to_string(scripts.port()) + "/proxy.pac");

    // The settings name the script for a made-up host (loopback always goes direct).
    auto plain = HttpRequest::requestWithURL(urlOf(ends.plainAtMadeUpHost()));
    runAsynchronously(plain);
    EXPECT_EQ(plain->error(), nullptr);
    EXPECT_EQ(plain->responseString(), "plain answer");
    EXPECT_EQ(ends.proxy.forwardedRequests(), 1u);
    EXPECT_EQ(plain->proxyHost(), "127.0.0.1");
    EXPECT_EQ(plain->proxyPort(), ends.proxy.port());
    EXPECT_EQ(scripts.requestCount(), 1u);
    // The queue was widened for the script request and narrowed again.
    EXPECT_EQ(HttpRequest::sharedQueue()->maxConcurrentOperationCount(), 4);

    // A request with a script of its own, run synchronously: https goes direct.
    auto overTls = HttpRequest::requestWithURL(urlOf(ends.secure->url("/secure")));
    overTls->setPACurl(urlOf(scripts.url("/proxy.pac")));
    overTls->setValidatesSecureCertificate(false);
    overTls->startSynchronous();
    EXPECT_EQ(overTls->error(), nullptr);
    EXPECT_EQ(overTls->responseString(), "secure answer");
    EXPECT_FALSE(overTls->proxyHost());
    EXPECT_EQ(ends.proxy.tunnelsOpened(), 0u);
    EXPECT_EQ(ends.secure->requestCount(), 1u);
    EXPECT_EQ(scripts.requestCount(), 2u);
}

// A script that cannot be fetched, read or run leaves the request without a proxy: it goes
// direct (and the log says why); only a script address that cannot be used fails it.
TEST(HttpRequestProxies, AScriptThatCannotBeFetchedOrRunLetsTheRequestGoDirect)
{
    FarEnds ends;
    HttpServer scripts;
    scripts.on("GET", "/throws.pac", [](const ServerRequest&, HttpResponse& w) {
        w.setBody("function FindProxyForURL(url, host) { throw new Error('no proxy today'); }");
    });
    scripts.on("GET", "/loops.pac", [](const ServerRequest&, HttpResponse& w) {
        w.setBody("function FindProxyForURL(url, host) { for (;;) {} }");
    });
    scripts.on("GET", "/page.pac", [](const ServerRequest&, HttpResponse& w) {
        w.setBody("<html><body>Not a script</body></html>", "text/html");
    });
    ASSERT_TRUE(scripts.start());
    HttpServer gone;
    ASSERT_TRUE(gone.start());
    const std::string closedPort = std::to_string(gone.port());
    gone.stop();
    const std::string dir = Testing::TestEnvironment::makeTempDir("pac");

    struct Case {
        std::string scriptURL;
        bool synchronous;
    };
    const std::vector<Case> cases = {
        {scripts.url("/throws.pac"), false},       {scripts.url("/throws.pac"), true},
        {scripts.url("/loops.pac"), false},        {scripts.url("/page.pac"), false},
        {scripts.url("/missing.pac"), false},      {"http://127.0.0.1:" + closedPort + "/proxy.pac", true},
        {"file://" + dir + "/missing.pac", false},
    };
    size_t served = 0;
    for (const auto& c : cases) {
        Testing::LogCapture log;
        auto request = HttpRequest::requestWithURL(urlOf(ends.origin.url("/plain")));
        request->setPACurl(urlOf(c.scriptURL));
        if (c.synchronous)
            request->startSynchronous();
        else
            EXPECT_EQ(runAsynchronously(request)->failed, 0) << c.scriptURL;
        EXPECT_EQ(request->error(), nullptr) << c.scriptURL;
        EXPECT_EQ(request->responseString(), "plain answer") << c.scriptURL;
        EXPECT_FALSE(request->proxyHost()) << c.scriptURL;
        EXPECT_EQ(ends.origin.requestCount(), ++served) << c.scriptURL;
        EXPECT_TRUE(log.contains("which goes direct")) << c.scriptURL;
    }
    EXPECT_EQ(ends.proxy.requests().size(), 0u);
    EXPECT_EQ(HttpRequest::sharedQueue()->maxConcurrentOperationCount(), 4);

    AutoConfigSetting unusable("http://[broken");
    auto request = HttpRequest::requestWithURL(urlOf(ends.plainAtMadeUpHost()));
    request->startSynchronous();
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), HttpRequestCannotBuildRequestError);
    EXPECT_EQ(request->error()->localizedDescription(),
              "Unable to obtain information on proxy servers needed for request");
}

TEST(HttpRequestProxies, LocalScriptsAreReadAsUTF8OrLatin1AndOtherSchemesGoDirect)
{
    FarEnds ends;
    // "é" as the single Latin-1 byte 0xE9: not UTF-8.
    const std::string script = "// Proxy for the caf\xE9\n" + httpThroughProxyScript(ends.proxy.port());
    const std::string path = Testing::TestEnvironment::makeTempDir("pac") + "/proxy.pac";
    ASSERT_TRUE(Data(script.data(), script.size()).writeToFile(path, true));
    {
        AutoConfigSetting setting("file://" + path);
        auto request = HttpRequest::requestWithURL(urlOf(ends.plainAtMadeUpHost()));
        runAsynchronously(request);
        EXPECT_EQ(request->error(), nullptr);
        EXPECT_EQ(request->responseString(), "plain answer");
        EXPECT_EQ(ends.proxy.forwardedRequests(), 1u);
    }

    auto other = HttpRequest::requestWithURL(urlOf(ends.origin.url("/plain")));
    other->setPACurl(urlOf("ftp://127.0.0.1/proxy.pac"));
    other->startSynchronous();
    EXPECT_EQ(other->error(), nullptr);
    EXPECT_EQ(other->responseString(), "plain answer");
    EXPECT_EQ(ends.proxy.forwardedRequests(), 1u);
}

TEST(HttpRequestProxies, RequestsGoThroughTheProxyTheEnvironmentNames)
{
    FarEnds ends(true);
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(ends.proxy.port());
    ProxyEnvironment environment({{"http_proxy", proxyAddress}, {"https_proxy", proxyAddress}});

    auto plain = HttpRequest::requestWithURL(urlOf(ends.plainAtMadeUpHost()));
    runAsynchronously(plain);
    EXPECT_EQ(plain->responseString(), "plain answer");
    EXPECT_EQ(ends.proxy.forwardedRequests(), 1u);
    EXPECT_EQ(plain->proxyPort(), ends.proxy.port());

    // https goes through a tunnel; the certificate names 127.0.0.1, not the made-up host.
    auto overTls = HttpRequest::requestWithURL(
        urlOf("https://secure.test:" + std::to_string(ends.secure->port()) + "/secure"));
    overTls->setValidatesSecureCertificate(false);
    overTls->startSynchronous();
    EXPECT_EQ(overTls->error(), nullptr);
    EXPECT_EQ(overTls->responseString(), "secure answer");
    EXPECT_EQ(ends.proxy.tunnelsOpened(), 1u);
    ASSERT_EQ(ends.secure->requestCount(), 1u);
    EXPECT_TRUE(ends.secure->lastRequest()->tls);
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
    runAsynchronously(request);
    EXPECT_EQ(request->error(), nullptr);
    EXPECT_EQ(request->responseString(), "verified");
    EXPECT_EQ(proxy.tunnelsOpened(), 1u);
    ASSERT_FALSE(proxy.requests().empty());
    EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
    EXPECT_EQ(proxy.requests()[0].target, "127.0.0.1:" + std::to_string(secure.port()));
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

} // namespace
