#include "platform/foundation/Data.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/network/HTTPReadStream.h"
#include "platform/network/NetworkError.h"
#include "platform/network/TrustSettings.h"
#include "testing/HttpConnection.h"
#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace Foundation;
using namespace CFNetwork;

namespace {

// Reads a stream to its end on the current thread's loop, as a delegate would.
struct Reader : StreamDelegate {
    std::string body;
    std::vector<StreamEvent> events;
    bool ended = false;
    ErrorPtr error;
    size_t readSize = 65536;

    void stream(Stream& s, StreamEvent e) override
    {
        auto& rs = static_cast<HTTPReadStream&>(s);
        events.push_back(e);
        if (e == StreamEvent::HasBytesAvailable) {
            std::vector<uint8_t> buf(readSize);
            int64_t n = rs.read(buf.data(), buf.size());
            if (n > 0)
                body.append(reinterpret_cast<char*>(buf.data()), size_t(n));
        } else if (e == StreamEvent::EndEncountered) {
            ended = true;
        } else if (e == StreamEvent::ErrorOccurred) {
            error = rs.streamError();
        }
    }
    bool finished() const { return ended || error; }
};

std::shared_ptr<HTTPReadStream> openOn(RunLoop& loop, const std::string& mode,
                                       std::shared_ptr<HTTPMessage> message,
                                       const std::shared_ptr<Reader>& reader,
                                       std::shared_ptr<InputStream> body = nullptr)
{
    auto stream = body ? HTTPReadStream::createForStreamedHTTPRequest(message, body)
                       : HTTPReadStream::createForHTTPRequest(message);
    stream->setDelegate(reader);
    stream->setClientEvents(unsigned(StreamEvent::HasBytesAvailable) | unsigned(StreamEvent::ErrorOccurred) |
                            unsigned(StreamEvent::EndEncountered));
    stream->scheduleInRunLoop(loop, mode);
    return stream;
}

std::shared_ptr<HTTPMessage> httpRequest(const std::string& url, const std::string& method = "GET")
{
    return HTTPMessage::createRequest(method, *URL::fromString(url));
}

TEST(HTTPReadStreamTest, GetAndStreamedPostOnAWorkerThreadInAPrivateMode)
{
    Testing::HttpServer server;
    server.on("GET", "/hello", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("hello, world", "text/plain");
        w.headers.set("X-Test", "1");
    });
    server.on("POST", "/upload", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        w.setBody("got " + std::to_string(r.body.size()));
    });
    ASSERT_TRUE(server.start());

    std::atomic<bool> done{false};
    std::string getBody, postBody, header;
    int status = 0;
    uint64_t written = 0;
    Thread::detachNewThread([&] {
        RunLoop& loop = RunLoop::current();
        const char* mode = "HttpRequestRunLoopMode";
        auto reader = std::make_shared<Reader>();
        auto stream = openOn(loop, mode, httpRequest(server.url("/hello")), reader);
        stream->open();
        while (!reader->finished())
            loop.runInMode(mode, 5, true);
        getBody = reader->body;
        status = stream->responseHeader() ? stream->responseHeader()->statusCode() : 0;
        header =
            stream->responseHeader() ? stream->responseHeader()->headerFieldValue("x-test").value_or("") : "";
        stream->close();

        std::string payload(300000, 'p');
        auto post = httpRequest(server.url("/upload"), "POST");
        post->setHeaderFieldValue("Content-Length", std::to_string(payload.size()));
        auto reader2 = std::make_shared<Reader>();
        auto upload = openOn(loop, mode, post, reader2, InputStream::withData(Data::fromString(payload)));
        upload->open();
        while (!reader2->finished())
            loop.runInMode(mode, 5, true);
        postBody = reader2->body;
        written = upload->requestBytesWritten();
        upload->close();
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(20)));
    EXPECT_EQ(getBody, "hello, world");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(header, "1");
    EXPECT_EQ(postBody, "got 300000");
    EXPECT_EQ(written, 300000u);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body.size(), 300000u);
    EXPECT_FALSE(requests[1].headers.has("Expect"));
}

TEST(HTTPReadStreamTest, HandsUpRawBytesAndDoesNotFollowRedirects)
{
    Testing::HttpServer server;
    server.on("GET", "/gz", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(5000, 'z'));
        w.setGzip();
    });
    server.on("GET", "/moved", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, server.url("/gz"));
    });
    ASSERT_TRUE(server.start());

    auto reader = std::make_shared<Reader>();
    auto message = httpRequest(server.url("/gz"));
    message->setHeaderFieldValue("Accept-Encoding", "gzip");
    auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, message, reader);
    stream->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }));
    ASSERT_TRUE(reader->ended);
    EXPECT_EQ(stream->responseHeader()->headerFieldValue("Content-Encoding").value_or(""), "gzip");
    ASSERT_GE(reader->body.size(), 2u);
    EXPECT_EQ(uint8_t(reader->body[0]), 0x1f); // the gzip magic: not decoded
    EXPECT_EQ(uint8_t(reader->body[1]), 0x8b);
    EXPECT_LT(reader->body.size(), 5000u);

    auto reader2 = std::make_shared<Reader>();
    auto redirect = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/moved")), reader2);
    redirect->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader2->finished(); }));
    EXPECT_EQ(redirect->responseHeader()->statusCode(), 302);
    EXPECT_EQ(redirect->responseHeader()->headerFieldValue("Location").value_or(""), server.url("/gz"));
    EXPECT_EQ(server.requestCount(), 2u); // the redirect was not followed
}

TEST(HTTPReadStreamTest, PersistentStreamsWithOneKeyShareAConnectionAndOthersDoNot)
{
    Testing::HttpServer server;
    server.on("GET", "/n", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("n"); });
    ASSERT_TRUE(server.start());

    auto fetch = [&](bool persistent, int key) {
        auto reader = std::make_shared<Reader>();
        auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/n")), reader);
        if (persistent) {
            stream->setPropertyForKey(Value(true), StreamPropertyHTTPAttemptPersistentConnection);
            stream->setPropertyForKey(Value(key), "HttpStreamID");
        }
        stream->open();
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }));
        EXPECT_TRUE(reader->ended);
        return stream; // kept open, as the request library keeps a reusable connection's stream
    };
    auto a = fetch(true, 1);
    auto b = fetch(true, 1);
    EXPECT_EQ(server.acceptedConnections(), 1u);
    EXPECT_EQ(b->connectionsOpened(), 0);
    auto c = fetch(true, 2); // another key: another connection
    EXPECT_EQ(server.acceptedConnections(), 2u);
    auto d = fetch(false, 0);
    auto e = fetch(false, 0);
    EXPECT_EQ(server.acceptedConnections(), 4u);
    for (auto& s : {a, b, c, d, e})
        s->close();
    // Closing the last stream of a key lets its connection go.
    EXPECT_TRUE(server.waitForNoOpenConnections(std::chrono::seconds(5)));
}

size_t openDescriptors()
{
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                std::filesystem::directory_iterator()));
}

// Reads `url` on the main loop over a connection kept for the next stream, expecting `body`;
// the finished stream, which keeps the connection until it is closed.
std::shared_ptr<HTTPReadStream> fetchKeepingTheConnection(const std::string& url, const std::string& body)
{
    auto reader = std::make_shared<Reader>();
    auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(url), reader);
    stream->setPropertyForKey(Value(true), StreamPropertyHTTPAttemptPersistentConnection);
    stream->open();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }));
    EXPECT_EQ(reader->body, body);
    return stream;
}

// A finished stream kept open for its connection (as the request library keeps one until the next
// request takes the connection) holds no transfer handle or timer of its own: the thread's next
// streams run on the one it left, over the one connection.
TEST(HTTPReadStreamTest, FinishedStreamsKeptForTheirConnectionHoldNoHandleOfTheirOwn)
{
    Testing::HttpServer server;
    server.on("GET", "/n", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("n"); });
    ASSERT_TRUE(server.start());

    std::vector<std::shared_ptr<HTTPReadStream>> kept;
    auto fetch = [&] { kept.push_back(fetchKeepingTheConnection(server.url("/n"), "n")); };
    fetch();
    size_t descriptors = openDescriptors();
    for (int i = 0; i < 6; ++i)
        fetch();
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(server.acceptedConnections(), 1u);
    for (size_t i = 1; i < kept.size(); ++i)
        EXPECT_EQ(kept[i]->connectionsOpened(), 0) << i;
    for (auto& s : kept)
        s->close();
    EXPECT_TRUE(server.waitForNoOpenConnections(std::chrono::seconds(5)));
}

// The process's one timer file (the transfer engine's): the time left until it expires (none
// while disarmed or expired) and its expirations not yet read.
struct TimerFileState {
    std::chrono::nanoseconds left{0};
    uint64_t unreadExpirations = 0;
    std::chrono::steady_clock::time_point readAt;
};

std::vector<TimerFileState> timerFiles()
{
    std::vector<TimerFileState> files;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() != "anon_inode:[timerfd]")
            continue;
        TimerFileState state;
        state.readAt = std::chrono::steady_clock::now();
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        for (std::string line; std::getline(info, line);) {
            long long seconds = 0, nanoseconds = 0;
            unsigned long long ticks = 0;
            if (std::sscanf(line.c_str(), "it_value: (%lld, %lld)", &seconds, &nanoseconds) == 2)
                state.left = std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds);
            else if (std::sscanf(line.c_str(), "ticks: %llu", &ticks) == 1)
                state.unreadExpirations = ticks;
        }
        files.push_back(state);
    }
    return files;
}

// A thread's transfers share one timer file, and a transfer sets it only when it is not
// already armed to expire before the deadline the transfer asks for (its connect time-out):
// a transfer leaves it armed when it ends rather than disarming it, and the next ones, whose
// deadlines come later, leave it counting down rather than setting it again each. An expiry
// that comes before a transfer's own deadline only arms it again.
TEST(HTTPReadStreamTest, ATransferSetsTheTimerFileOnlyWhenItWouldExpireTooLate)
{
    Testing::HttpServer server;
    server.on("GET", "/n", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("n"); });
    ASSERT_TRUE(server.start());
    std::vector<std::shared_ptr<HTTPReadStream>> kept;
    auto fetch = [&] { kept.push_back(fetchKeepingTheConnection(server.url("/n"), "n")); };
    std::optional<TimerFileState> previous;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        fetch();
        auto files = timerFiles();
        ASSERT_EQ(files.size(), 1u);
        const TimerFileState& now = files.front();
        EXPECT_TRUE(now.left.count() > 0 || now.unreadExpirations > 0) << "the timer file was disarmed";
        if (previous && previous->left.count() > 0 && now.readAt - previous->readAt < previous->left) {
            EXPECT_LT(now.left, previous->left)
                << "the timer file was set again while armed to expire sooner";
        }
        previous = now;
    }
    for (auto& s : kept)
        s->close();
}

// The handle a transfer closed in mid-body or failed leaves behind serves the thread's next
// transfers whole: a body far larger than the buffer, read slowly, pauses and resumes on it and
// arrives intact, and a failure on it is still reported as such.
TEST(HTTPReadStreamTest, AHandleLeftByAnAbortedOrFailedTransferServesTheNextOnesWhole)
{
    Testing::HttpServer server;
    const uint64_t size = 3 * 1024 * 1024;
    server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(1000, 's'));
        w.stallAfterHeaders();
    });
    server.on("GET", "/big", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(size, Testing::HttpResponse::patternGenerator());
    });
    ASSERT_TRUE(server.start());
    std::string refused = "http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/";

    auto fetch = [&](const std::string& url, size_t readSize) {
        auto reader = std::make_shared<Reader>();
        reader->readSize = readSize;
        auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(url), reader);
        stream->open();
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }, std::chrono::seconds(60)));
        stream->close();
        return reader;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto aborted = std::make_shared<Reader>();
        auto stalled = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/slow")), aborted);
        stalled->open();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == size_t(1 + 2 * round); }));
        stalled->close();

        auto failed = fetch(refused, 65536);
        ASSERT_TRUE(failed->error);
        EXPECT_EQ(failed->error->code(), ErrorCannotConnectToHost);

        auto big = fetch(server.url("/big"), 4000);
        ASSERT_TRUE(big->ended);
        ASSERT_EQ(big->body.size(), size);
        EXPECT_EQ(big->body.substr(size - 4096), Testing::HttpResponse::patternBytes(size - 4096, 4096));
    }
}

TEST(HTTPReadStreamTest, FailuresMapToThePlatformCodes)
{
    Testing::HttpServer server;
    server.on("GET", "/cut", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(100000, 'c'));
        w.dropAfterBodyBytes(1000);
    });
    // An answer that is no HTTP at all: it could not be read, whatever its address.
    server.on("GET", "/garbage", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.takeOver([](Testing::HttpConnection& connection) {
            connection.write("garbage, not an HTTP answer\r\n\r\n");
            connection.close();
        });
    });
    ASSERT_TRUE(server.start());
    auto garbage = std::make_shared<Reader>();
    auto s0 = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/garbage")), garbage);
    s0->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return garbage->finished(); }));
    ASSERT_TRUE(garbage->error);
    EXPECT_EQ(garbage->error->code(), ErrorBadServerResponse);
    EXPECT_EQ(garbage->error->localizedDescription(), "The server's answer could not be read.");

    auto reader = std::make_shared<Reader>();
    auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/cut")), reader);
    stream->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }));
    ASSERT_TRUE(reader->error);
    EXPECT_EQ(reader->error->domain(), ErrorDomainCFNetwork);
    EXPECT_EQ(reader->error->code(), ErrorNetworkConnectionLost);
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Error);
    // What arrived before the connection broke is handed up before the failure.
    EXPECT_EQ(reader->body, std::string(1000, 'c'));

    uint16_t port = server.port();
    server.stop();
    auto refused = std::make_shared<Reader>();
    auto s2 = openOn(RunLoop::main(), DefaultRunLoopMode,
                     httpRequest("http://127.0.0.1:" + std::to_string(port) + "/"), refused);
    s2->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return refused->finished(); }));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), ErrorCannotConnectToHost);

    auto s3 = HTTPReadStream::createForHTTPRequest(httpRequest("ftp://127.0.0.1/file"));
    s3->open();
    EXPECT_EQ(s3->streamStatus(), StreamStatus::Error);
    EXPECT_EQ(s3->streamError()->code(), ErrorUnsupportedURL);
}

TEST(HTTPReadStreamTest, TLSVerifiesAgainstTheTrustedAuthorities)
{
    auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer server(credentials.serverTls());
    server.on("GET", "/secure",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("secret"); });
    ASSERT_TRUE(server.start());

    auto run = [&](std::function<void(HTTPReadStream&)> configure) {
        auto reader = std::make_shared<Reader>();
        auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/secure")), reader);
        if (configure)
            configure(*stream);
        stream->open();
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }));
        return reader;
    };
    auto untrusted = run(nullptr);
    ASSERT_TRUE(untrusted->error);
    EXPECT_EQ(untrusted->error->domain(), StreamErrorDomainSSL);
    EXPECT_EQ(untrusted->error->code(), SSLCertificateChainInvalid);

    // The request library's switch: no validation for this request.
    auto unchecked = run([](HTTPReadStream& s) {
        s.setPropertyForKey(Value(Dictionary{{StreamSSLValidatesCertificateChain, false}}),
                            StreamPropertySSLSettings);
    });
    EXPECT_EQ(unchecked->body, "secret");

    TrustSettings::setExtraTrustedCAFiles({credentials.caFile});
    auto trusted = run(nullptr);
    EXPECT_FALSE(trusted->error);
    EXPECT_EQ(trusted->body, "secret");

    // With extra authorities set, a certificate none of them signed is still refused.
    Testing::HttpServer stranger(credentials.untrustedServerTls());
    stranger.on("GET", "/secure",
                [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("secret"); });
    ASSERT_TRUE(stranger.start());
    auto reader = std::make_shared<Reader>();
    auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(stranger.url("/secure")), reader);
    stream->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }));
    ASSERT_TRUE(reader->error);
    EXPECT_EQ(reader->error->code(), SSLCertificateChainInvalid);
    TrustSettings::setExtraTrustedCAFiles({});
}

// A CA given to one server vouches for that address alone: the same certificate served at
// another port, or at the same port under another name, is refused.
TEST(HTTPReadStreamTest, ACATrustedForOneServerIsTrustedAtThatAddressAlone)
{
    auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer server(credentials.serverTls()), other(credentials.serverTls());
    for (Testing::HttpServer* each : {&server, &other})
        each->on("GET", "/secure",
                 [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("secret"); });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(other.start());
    auto fetch = [](const std::string& url) {
        auto reader = std::make_shared<Reader>();
        auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(url), reader);
        stream->open();
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }, std::chrono::seconds(60)));
        return reader->error ? reader->error->code() : reader->ended ? 0 : -1;
    };
    const std::string named = "https://127.0.0.1:" + std::to_string(server.port()) + "/secure";
    // Without extra authorities, and with an unrelated one, so that every transfer verifies
    // against a store of its own, one after another on this thread.
    for (bool extra : {false, true}) {
        SCOPED_TRACE(extra);
        TrustSettings::setExtraTrustedCAFiles(extra ? std::vector<std::string>{credentials.untrustedCertFile}
                                                    : std::vector<std::string>{});
        TrustSettings::trustForServer("127.0.0.1", server.port(),
                                      Foundation::Data::contentsOfFile(credentials.caFile)->toString());
        EXPECT_EQ(fetch(named), 0);
        EXPECT_EQ(fetch("https://127.0.0.1:" + std::to_string(other.port()) + "/secure"),
                  SSLCertificateChainInvalid);
        EXPECT_EQ(fetch("https://localhost:" + std::to_string(server.port()) + "/secure"),
                  SSLCertificateChainInvalid);
        // Taken back, it vouches for nothing.
        TrustSettings::trustForServer("127.0.0.1", server.port(), "");
        EXPECT_EQ(fetch(named), SSLCertificateChainInvalid);
    }
    TrustSettings::setExtraTrustedCAFiles({});
}

// An address whose own CA is still being fetched: a TLS connection to it made meanwhile off the
// main thread waits for that trust and verifies against it; on the main thread it does not wait.
TEST(HTTPReadStreamTest, AConnectionToAnAddressWhoseTrustIsExpectedWaitsForItOffTheMainThread)
{
    auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer server(credentials.serverTls());
    server.on("GET", "/secure",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("secret"); });
    ASSERT_TRUE(server.start());
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/secure";
    auto fetch = [&url](RunLoop& loop) {
        auto reader = std::make_shared<Reader>();
        auto stream = openOn(loop, DefaultRunLoopMode, httpRequest(url), reader);
        stream->open();
        loop.runUntil([&] { return reader->finished(); }, std::chrono::seconds(60));
        return reader->error ? reader->error->code() : reader->ended ? 0 : -1;
    };
    TrustSettings::expectTrustForServer("127.0.0.1", server.port());
    EXPECT_EQ(fetch(RunLoop::main()), SSLCertificateChainInvalid);

    std::atomic<bool> opening = false;
    std::atomic<int> result = -1;
    std::thread worker([&] {
        opening = true;
        result = fetch(RunLoop::current());
    });
    while (!opening)
        std::this_thread::yield();
    // Long enough for the worker to reach its connection, which would fail without the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TrustSettings::trustForServer("127.0.0.1", server.port(),
                                  Foundation::Data::contentsOfFile(credentials.caFile)->toString());
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST(HTTPReadStreamTest, ALargeBodyReadSlowlyArrivesIntactAndAHeadHasNoBody)
{
    Testing::HttpServer server;
    const uint64_t size = 24 * 1024 * 1024;
    server.on("GET", "/big", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(size, Testing::HttpResponse::patternGenerator());
    });
    ASSERT_TRUE(server.start());

    auto reader = std::make_shared<Reader>();
    reader->readSize = 1000; // far slower than the server: the transfer must pause, not buffer it all
    auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/big")), reader);
    stream->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->finished(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(reader->ended);
    ASSERT_EQ(reader->body.size(), size);
    EXPECT_EQ(reader->body.substr(size - 4096), Testing::HttpResponse::patternBytes(size - 4096, 4096));
    EXPECT_EQ(reader->body.substr(12345678, 100), Testing::HttpResponse::patternBytes(12345678, 100));

    auto head = std::make_shared<Reader>();
    auto h = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/big"), "HEAD"), head);
    h->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return head->finished(); }));
    EXPECT_TRUE(head->ended);
    EXPECT_TRUE(head->body.empty());
    EXPECT_EQ(h->responseHeader()->headerFieldValue("Content-Length").value_or(""), std::to_string(size));
}

TEST(HTTPReadStreamTest, ClosingFromAnotherThreadEndsTheExchange)
{
    Testing::HttpServer server;
    server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(1000, 's'));
        w.stallAfterHeaders();
    });
    ASSERT_TRUE(server.start());
    auto reader = std::make_shared<Reader>();
    auto stream = openOn(RunLoop::main(), DefaultRunLoopMode, httpRequest(server.url("/slow")), reader);
    stream->open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    std::thread([&] { stream->close(); }).join();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
    EXPECT_TRUE(server.waitForNoOpenConnections(std::chrono::seconds(5)));
    // Nothing is delivered after the close.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(reader->finished());
}

} // namespace
