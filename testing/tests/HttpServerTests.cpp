#include "testing/BasicAuth.h"
#include "testing/DigestAuth.h"
#include "testing/HttpConnection.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/tests/ClientTools.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace std::chrono_literals;

namespace Testing {
namespace {

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

TEST(HttpServer, RoutesRecordsAndParsesRequests)
{
    HttpServer server;
    server.onPrefix("GET", "/a", [](const HttpRequest&, HttpResponse& w) { w.setBody("prefix"); });
    server.onPrefix("GET", "/a/b", [](const HttpRequest&, HttpResponse& w) { w.setBody("longer prefix"); });
    server.on("GET", "/a/b/c", [](const HttpRequest&, HttpResponse& w) { w.setBody("exact"); });
    server.on("*", "/any", [](const HttpRequest& r, HttpResponse& w) { w.setBody(r.method); });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.url("/x"), "http://127.0.0.1:" + std::to_string(server.port()) + "/x");

    auto result =
        runCurl({server.url("/a/b/c"), server.url("/a/b/cd?q=a%20b&flag&x=1+2"), server.url("/a/z"),
                 server.url("/nothing"), "--next", "-X", "PATCH", server.url("/any"), "-H", "X-Test: One"});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, "exactlonger prefixprefixNot Found\nPATCH");

    ASSERT_TRUE(server.waitForRequests(5, 5s));
    EXPECT_FALSE(server.waitForRequests(6, 50ms));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    const HttpRequest& withQuery = requests[1];
    EXPECT_EQ(withQuery.path, "/a/b/cd");
    EXPECT_EQ(withQuery.query, "q=a%20b&flag&x=1+2");
    EXPECT_EQ(withQuery.queryValue("q"), "a b");
    EXPECT_EQ(withQuery.queryValue("x"), "1 2");
    EXPECT_TRUE(withQuery.hasQueryValue("flag"));
    EXPECT_FALSE(withQuery.hasQueryValue("missing"));
    EXPECT_EQ(withQuery.version, "HTTP/1.1");
    EXPECT_EQ(requests[4].header("x-test"), "One");
    EXPECT_EQ(requests[4].header("X-TEST"), "One");
    EXPECT_EQ(requests[4].header("Host"), "127.0.0.1:" + std::to_string(server.port()));
}

struct KeepAliveCase {
    const char* name;
    std::vector<std::string> curlArgs;
    bool serverCloses;
    uint64_t expectedConnections;
};

TEST(HttpServer, CountsConnectionsSoKeepAliveReuseShows)
{
    const std::vector<KeepAliveCase> cases = {
        {"HTTP/1.1 default", {}, false, 1},
        {"server says close", {}, true, 2},
        {"HTTP/1.0 plain", {"-0"}, false, 2},
        {"HTTP/1.0 keep-alive", {"-0", "-H", "Connection: keep-alive"}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.on("GET", "/r", [&](const HttpRequest&, HttpResponse& w) {
            w.setBody("body");
            if (c.serverCloses)
                w.closeConnection();
        });
        ASSERT_TRUE(server.start());
        auto args = c.curlArgs;
        args.push_back(server.url("/r"));
        args.push_back(server.url("/r"));
        auto result = runCurl(args);
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_EQ(result.out, "bodybody");
        EXPECT_EQ(server.acceptedConnections(), c.expectedConnections);
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].connectionId, c.expectedConnections);
        EXPECT_EQ(requests[1].indexOnConnection, c.expectedConnections == 1 ? 1u : 0u);
    }
}

struct BodyCase {
    const char* name;
    std::function<void(HttpResponse&)> shape;
    std::string expectedHeader; // must appear in the answer's header block
};

TEST(HttpServer, ShapedBodiesArriveIntact)
{
    const std::string text = HttpResponse::patternBytes(0, 300000);
    auto generated = [&](HttpResponse& w) {
        w.setGeneratedBody(text.size(), HttpResponse::patternGenerator());
    };
    const std::vector<BodyCase> cases = {
        {"chunked, chosen sizes",
         [&](HttpResponse& w) {
             w.setBody(text);
             w.setChunkSizes({1, 7, 100, 65536});
         },
         "Transfer-Encoding: chunked"},
        {"gzip, fixed", [&](HttpResponse& w) { w.setBody(text), w.setGzip(); }, "Content-Encoding: gzip"},
        {"gzip, generated and streamed", [&](HttpResponse& w) { generated(w), w.setGzip(); },
         "Transfer-Encoding: chunked"},
        {"generated, throttled", [&](HttpResponse& w) { generated(w), w.setThrottle(100000, 20ms); },
         "Content-Length: 300000"},
        {"close-delimited", [&](HttpResponse& w) { generated(w), w.setCloseDelimited(); },
         "Connection: close"},
        {"after interim answers",
         [&](HttpResponse& w) {
             w.setBody(text);
             w.addInterim(103);
         },
         "HTTP/1.1 103 Early Hints"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.on("GET", "/body", [&](const HttpRequest&, HttpResponse& w) { c.shape(w); });
        ASSERT_TRUE(server.start());
        auto result = runCurl({"--compressed", server.url("/body")});
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_TRUE(result.out == text) << "received " << result.out.size() << " bytes";
        EXPECT_NE(result.headers.find(c.expectedHeader), std::string::npos) << result.headers;
    }
}

TEST(HttpServer, LargeGeneratedBodyStreams)
{
    constexpr uint64_t length = 64ull * 1024 * 1024 + 13;
    HttpServer server;
    server.on("GET", "/big", [&](const HttpRequest&, HttpResponse& w) {
        w.setGeneratedBody(length, HttpResponse::patternGenerator(), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    std::string path = TestEnvironment::makeTempDir("big") + "/body";
    auto result = runCurl({"-o", path, server.url("/big")});
    ASSERT_EQ(result.exitCode, 0) << result.error;
    std::string body = readFile(path);
    ASSERT_EQ(body.size(), length);
    for (uint64_t offset : std::vector<uint64_t>{0, 1000003, length - 5000}) {
        EXPECT_TRUE(body.compare(offset, 5000, HttpResponse::patternBytes(offset, 5000)) == 0) << offset;
    }
}

TEST(HttpServer, ReceivesRequestBodiesWithLengthOrChunked)
{
    HttpServer server;
    server.on("POST", "/upload",
              [](const HttpRequest& r, HttpResponse& w) { w.setBody(std::to_string(r.bodyLength)); });
    ASSERT_TRUE(server.start());
    std::string dir = TestEnvironment::makeTempDir("upload");
    const std::string small = "name=value&x=1";
    const std::string large = HttpResponse::patternBytes(7, 2 * 1024 * 1024);
    writeFile(dir + "/small", small);
    writeFile(dir + "/large", large);

    auto result =
        runCurl({"--data-binary", "@" + dir + "/small", server.url("/upload"), "--next", "--data-binary",
                 "@" + dir + "/large", "-H", "Transfer-Encoding: chunked", server.url("/upload")});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, std::to_string(small.size()) + std::to_string(large.size()));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].chunked);
    EXPECT_EQ(requests[0].body, small);
    EXPECT_TRUE(requests[1].chunked);
    EXPECT_TRUE(requests[1].body == large);
    EXPECT_GT(requests[1].bytesReceived, large.size());
}

struct RangeCase {
    std::string range;
    bool generated;
    int status;
    std::string contentRange;
    uint64_t first;
    uint64_t length;
};

TEST(HttpServer, AnswersRangeRequests)
{
    constexpr uint64_t size = 1000;
    const std::vector<RangeCase> cases = {
        {"10-19", false, 206, "bytes 10-19/1000", 10, 10},
        {"10-19", true, 206, "bytes 10-19/1000", 10, 10},
        {"990-", true, 206, "bytes 990-999/1000", 990, 10},
        {"-5", false, 206, "bytes 995-999/1000", 995, 5},
        {"900-5000", true, 206, "bytes 900-999/1000", 900, 100},
        {"2000-", false, 416, "bytes */1000", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range + (c.generated ? " generated" : " fixed"));
        HttpServer server;
        server.on("GET", "/file", [&](const HttpRequest& r, HttpResponse& w) {
            if (c.generated)
                w.setGeneratedBody(size, HttpResponse::patternGenerator());
            else
                w.setBody(HttpResponse::patternBytes(0, size));
            w.applyRange(r);
        });
        ASSERT_TRUE(server.start());
        auto result = runCurl({"-r", c.range, "-w", "%{http_code}", "-o", "/dev/null", server.url("/file"),
                               "-o", "-", server.url("/file")});
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_EQ(result.out.substr(0, 3), std::to_string(c.status));
        EXPECT_EQ(result.out.substr(3, result.out.size() - 6), HttpResponse::patternBytes(c.first, c.length));
        EXPECT_NE(result.headers.find("Content-Range: " + c.contentRange + "\r\n"), std::string::npos)
            << result.headers;
    }
}

TEST(HttpServer, HeadSendsTheLengthButNoBody)
{
    HttpServer server;
    server.on("GET", "/doc", [](const HttpRequest&, HttpResponse& w) { w.setBody(std::string(1234, 'x')); });
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    // Pipelined: any stray body byte after the HEAD answer would corrupt the GET answer.
    client.send(
        "HEAD /doc HTTP/1.1\r\nHost: a\r\n\r\nGET /doc HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    std::string received = client.readUntilClosed(5s);
    EXPECT_TRUE(client.closedByServer());
    size_t headEnd = received.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    std::string headAnswer = received.substr(0, headEnd);
    EXPECT_EQ(headAnswer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(headAnswer.find("Content-Length: 1234"), std::string::npos);
    std::string rest = received.substr(headEnd + 4);
    EXPECT_EQ(rest.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << rest.substr(0, 40);
    EXPECT_EQ(rest.substr(rest.find("\r\n\r\n") + 4), std::string(1234, 'x'));
    EXPECT_EQ(server.acceptedConnections(), 1u);
}

TEST(HttpServer, ChunkSizesAsChosenOnTheWire)
{
    HttpServer server;
    server.on("GET", "/c", [](const HttpRequest&, HttpResponse& w) {
        w.setBody("abcdefghij");
        w.setChunkSizes({1, 3});
    });
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    client.send("GET /c HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    std::string received = client.readUntilClosed(5s);
    EXPECT_NE(received.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
    EXPECT_EQ(received.find("Content-Length"), std::string::npos);
    EXPECT_EQ(received.substr(received.find("\r\n\r\n") + 4),
              "1\r\na\r\n3\r\nbcd\r\n3\r\nefg\r\n3\r\nhij\r\n0\r\n\r\n");
}

TEST(HttpServer, RedirectsAndCookies)
{
    HttpServer server;
    server.on("GET", "/old", [](const HttpRequest&, HttpResponse& w) {
        w.redirect(302, "/new");
        w.addCookie("session=abc; Path=/");
        w.addCookie("theme=dark; Path=/");
    });
    server.on("GET", "/new", [](const HttpRequest& r, HttpResponse& w) { w.setBody(r.header("Cookie")); });
    ASSERT_TRUE(server.start());
    auto result = runCurl({"-L", "-b", "", server.url("/old")});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, "session=abc; theme=dark");
}

struct AuthCase {
    const char* name;
    bool digest;
    std::string password;
    std::string expectedCode;
};

TEST(HttpServer, AuthenticationChallengesRoundTrip)
{
    const std::vector<AuthCase> cases = {
        {"digest", true, "s3cret", "200"},
        {"digest, wrong password", true, "nope", "401"},
        {"basic", false, "s3cret", "200"},
        {"basic, wrong password", false, "nope", "401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        DigestAuth digest("kelmora", "user", "s3cret");
        BasicAuth basic("kelmora", "user", "s3cret");
        auto inner = [](const HttpRequest&, HttpResponse& w) { w.setBody("inside"); };
        server.on("GET", "/private", c.digest ? digest.protect(inner) : basic.protect(inner));
        ASSERT_TRUE(server.start());
        auto result = runCurl({c.digest ? "--digest" : "--basic", "-u", "user:" + c.password, "-w",
                               "%{http_code}", server.url("/private?x=1")});
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_EQ(result.out.substr(result.out.size() - 3), c.expectedCode);
        if (c.digest) {
            auto requests = server.requests();
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_FALSE(requests[0].headers.has("Authorization"));
            EXPECT_EQ(requests[1].header("Authorization").rfind("Digest ", 0), 0u);
            EXPECT_EQ(digest.lastFailure(), c.expectedCode == "200" ? "" : "wrong response hash");
        }
    }
}

TEST(HttpServer, DigestRejectsReplayedAndStaleAnswers)
{
    HttpServer server;
    DigestAuth digest("kelmora", "user", "s3cret");
    server.on("GET", "/private",
              digest.protect([](const HttpRequest&, HttpResponse& w) { w.setBody("inside"); }));
    ASSERT_TRUE(server.start());
    auto first = runCurl({"--digest", "-u", "user:s3cret", server.url("/private")});
    ASSERT_EQ(first.out, "inside");
    std::string answer = server.lastRequest()->header("Authorization");

    auto replay = runCurl({"-H", "Authorization: " + answer, server.url("/private")});
    EXPECT_NE(replay.headers.find("401"), std::string::npos);
    EXPECT_NE(digest.lastFailure().find("replayed"), std::string::npos) << digest.lastFailure();

    digest.expireNonces();
    auto stale = runCurl({"-H", "Authorization: " + answer, server.url("/private")});
    EXPECT_NE(stale.headers.find("stale=true"), std::string::npos) << stale.headers;
}

struct DropCase {
    const char* name;
    std::function<void(HttpResponse&)> fault;
    int curlExit;
};

TEST(HttpServer, DroppedConnectionsAreErrorsForTheClient)
{
    const std::vector<DropCase> cases = {
        {"before any answer", [](HttpResponse& w) { w.drop(); }, 52},
        {"mid-body", [](HttpResponse& w) { w.dropAfterBodyBytes(100); }, 18},
        {"mid-chunk",
         [](HttpResponse& w) {
             w.setChunked(1000);
             w.dropAfterBodyBytes(1500);
         },
         18},
        {"reset mid-body",
         [](HttpResponse& w) {
             w.dropAfterBodyBytes(100);
             w.setResetOnDrop();
         },
         56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server;
        server.on("GET", "/fault", [&](const HttpRequest&, HttpResponse& w) {
            w.setBody(std::string(5000, 'b'));
            c.fault(w);
        });
        ASSERT_TRUE(server.start());
        auto result = runCurl({server.url("/fault")});
        EXPECT_EQ(result.exitCode, c.curlExit) << result.error;
    }

    // curl takes a header block cut short as a complete answer, so check the bytes themselves.
    HttpServer server;
    server.on("GET", "/fault", [&](const HttpRequest&, HttpResponse& w) {
        w.setBody(std::string(5000, 'b'));
        w.dropMidHeaders();
    });
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    client.send("GET /fault HTTP/1.1\r\nHost: a\r\n\r\n");
    std::string received = client.readUntilClosed(5s);
    EXPECT_TRUE(client.closedByServer());
    EXPECT_EQ(received.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << received;
    EXPECT_EQ(received.find("\r\n\r\n"), std::string::npos) << received;
}

TEST(HttpServer, StallsHoldTheClientUntilItGivesUp)
{
    HttpServer server;
    server.on("GET", "/headers-then-nothing", [](const HttpRequest&, HttpResponse& w) {
        w.setBody("never sent");
        w.stallAfterHeaders();
    });
    server.on("GET", "/some-body", [](const HttpRequest&, HttpResponse& w) {
        w.setBody("0123456789");
        w.stallAfterBodyBytes(4);
    });
    ASSERT_TRUE(server.start());
    auto afterHeaders = runCurl({"--max-time", "1", server.url("/headers-then-nothing")});
    EXPECT_EQ(afterHeaders.exitCode, 28);
    EXPECT_NE(afterHeaders.headers.find("Content-Length: 10"), std::string::npos);
    auto midBody = runCurl({"--max-time", "1", server.url("/some-body")});
    EXPECT_EQ(midBody.exitCode, 28);
    EXPECT_EQ(midBody.out, "0123");
}

TEST(HttpServer, StopEndsStalledConnections)
{
    auto server = std::make_unique<HttpServer>();
    server->on("GET", "/stall", [](const HttpRequest&, HttpResponse& w) { w.stall(); });
    ASSERT_TRUE(server->start());
    RawClient client(server->port());
    client.send("GET /stall HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(server->waitForRequests(1, 5s));
    EXPECT_EQ(client.readUntilClosed(100ms), "");
    EXPECT_FALSE(client.closedByServer());

    HttpServer silent;
    silent.setStallAfterAccept(true);
    ASSERT_TRUE(silent.start());
    RawClient silentClient(silent.port());
    silentClient.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(silent.waitForConnections(1, 5s));

    server.reset(); // must not hang on the stalled connection
    client.readUntilClosed(5s);
    EXPECT_TRUE(client.closedByServer());
    EXPECT_EQ(silent.requestCount(), 0u);
    silent.stop();
    silentClient.readUntilClosed(5s);
    EXPECT_TRUE(silentClient.closedByServer());
}

TEST(HttpServer, IdleTimeoutAndUnkeptBodies)
{
    HttpServer server;
    server.setIdleTimeout(100ms);
    server.setKeepRequestBodies(false);
    server.on("POST", "/in", [](const HttpRequest&, HttpResponse& w) { w.setBody("ok"); });
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    client.send("POST /in HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello");
    std::string received = client.readUntilClosed(5s);
    EXPECT_TRUE(client.closedByServer());
    EXPECT_EQ(received.substr(received.size() - 4), "\r\nok");
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bodyLength, 5u);
    EXPECT_EQ(request->body, "");
}

TEST(HttpServer, RawHandlerWritesAnyBytes)
{
    HttpServer server;
    server.on("GET", "/raw", [](const HttpRequest&, HttpResponse& w) {
        w.takeOver([](HttpConnection& connection) {
            connection.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe");
            connection.sleepFor(20ms);
            connection.write("llo");
        });
    });
    ASSERT_TRUE(server.start());
    auto result = runCurl({server.url("/raw")});
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.out, "hello");

    server.stop();
    EXPECT_NE(runCurl({server.url("/raw")}).exitCode, 0);
    ASSERT_TRUE(server.start(server.port())); // back at the same address
    EXPECT_EQ(runCurl({server.url("/raw")}).out, "hello");
}

} // namespace
} // namespace Testing
