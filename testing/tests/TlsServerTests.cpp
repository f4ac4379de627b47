#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"
#include "testing/tests/ClientTools.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace Testing {
namespace {

struct TrustCase {
    const char* name;
    HttpServer::Tls (TlsCredentials::*serverTls)() const;
    bool giveCa;
    std::string host;
    int curlExit;
    std::string reason;
};

TEST(TlsServer, ClientVerifiesAgainstTheGeneratedCa)
{
    auto credentials = TlsCredentials::generate(TestEnvironment::makeTempDir("tls"));
    const std::vector<TrustCase> cases = {
        {"trusted, by address", &TlsCredentials::serverTls, true, "127.0.0.1", 0, ""},
        {"trusted, by name", &TlsCredentials::serverTls, true, "localhost", 0, ""},
        {"CA not given", &TlsCredentials::serverTls, false, "127.0.0.1", 60, "unable to get local issuer"},
        {"self-signed", &TlsCredentials::untrustedServerTls, true, "127.0.0.1", 60, "self-signed"},
        {"expired", &TlsCredentials::expiredServerTls, true, "127.0.0.1", 60, "expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server((credentials.*c.serverTls)());
        server.on("GET", "/secure",
                  [](const HttpRequest& r, HttpResponse& w) { w.setBody(r.tls ? "tls" : "plain"); });
        ASSERT_TRUE(server.start());
        EXPECT_EQ(server.url("/secure", c.host).rfind("https://" + c.host + ":", 0), 0u);
        std::vector<std::string> args;
        if (c.giveCa)
            args = {"--cacert", credentials.caFile};
        args.push_back(server.url("/secure", c.host));
        auto result = runCurl(args);
        EXPECT_EQ(result.exitCode, c.curlExit) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        if (c.curlExit == 0) {
            EXPECT_EQ(result.out, "tls");
        } else {
            EXPECT_TRUE(server.waitForNoOpenConnections(5s));
            EXPECT_EQ(server.requestCount(), 0u);
            EXPECT_EQ(server.tlsHandshakeFailures(), 1u);
        }
    }
}

TEST(TlsServer, SameHandlerModelOverTls)
{
    auto credentials = TlsCredentials::generate(TestEnvironment::makeTempDir("tls"));
    HttpServer server(credentials.serverTls());
    const std::string text = HttpResponse::patternBytes(0, 100000);
    server.on("GET", "/gz", [&](const HttpRequest&, HttpResponse& w) {
        w.setGeneratedBody(text.size(), HttpResponse::patternGenerator());
        w.setGzip();
    });
    server.on("GET", "/cut", [&](const HttpRequest&, HttpResponse& w) {
        w.setBody(text);
        w.dropAfterBodyBytes(1000);
    });
    ASSERT_TRUE(server.start());
    auto result =
        runCurl({"--cacert", credentials.caFile, "--compressed", server.url("/gz"), server.url("/gz")});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_TRUE(result.out == text + text) << "received " << result.out.size() << " bytes";
    EXPECT_EQ(server.acceptedConnections(), 1u);

    auto cut = runCurl({"--cacert", credentials.caFile, server.url("/cut")});
    EXPECT_EQ(cut.exitCode, 18) << cut.error;
    EXPECT_EQ(cut.out.size(), 1000u);
}

TEST(TlsServer, RecordsTheClientCertificate)
{
    auto credentials = TlsCredentials::generate(TestEnvironment::makeTempDir("tls"));
    HttpServer server(credentials.clientAuthServerTls(true));
    server.on("GET", "/me",
              [](const HttpRequest& r, HttpResponse& w) { w.setBody(r.clientCertificateSubject); });
    ASSERT_TRUE(server.start());

    auto withCert = runCurl({"--cacert", credentials.caFile, "--cert", credentials.clientCertFile, "--key",
                             credentials.clientKeyFile, server.url("/me")});
    EXPECT_EQ(withCert.exitCode, 0) << withCert.error;
    EXPECT_EQ(withCert.out,
              std::string("CN=").append(TlsCredentials::clientCommonName).append(",O=Kelmora Tests"));

    auto withoutCert = runCurl({"--cacert", credentials.caFile, server.url("/me")});
    EXPECT_NE(withoutCert.exitCode, 0);
    EXPECT_EQ(server.requestCount(), 1u);
}

} // namespace
} // namespace Testing
