// The host table as a connection meets it: a request, a reachability reference and a socket
// lookup for a table name reach the loopback server the table names, without asking DNS (the
// names end in ".invalid", which DNS never answers), while every other name still goes
// through the system's lookup.
#include "platform/network/HostTable.h"

#include "platform/foundation/Exception.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"
#include "platform/network/tests/RecordingConnectionDelegate.h"
#include "testing/HttpServer.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>

using CFNetwork::HostTable;
using SystemConfiguration::NetworkReachability;

namespace {

constexpr NetworkReachability::Flags Local = NetworkReachability::FlagsReachable |
                                             NetworkReachability::FlagsIsLocalAddress |
                                             NetworkReachability::FlagsIsDirect;

std::shared_ptr<Testing::RecordingConnectionDelegate> load(const std::string& url)
{
    auto delegate = std::make_shared<Testing::RecordingConnectionDelegate>();
    auto request = Foundation::URLRequest::requestWithURL(*Foundation::URL::fromString(url));
    auto connection = Foundation::URLConnection::create(request, delegate);
    EXPECT_TRUE(connection);
    EXPECT_TRUE(delegate->waitUntilDone());
    return delegate;
}

class HostTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/hello", [](const auto&, auto& w) { w.setBody("hello", "text/plain"); });
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { HostTable::removeAll(); }

    Testing::HttpServer server;
};

TEST_F(HostTableTest, ARequestToATableNameReachesTheLocalServerUnderItsName)
{
    const uint16_t port = server.port();
    HostTable::add("peer.invalid", {"127.0.0.1", port});
    HostTable::add("same-port.invalid", {"127.0.0.1", 0});
    HostTable::add("two.invalid", {"127.0.0.1", Testing::HttpServer::closedPort()});
    HostTable::add("two.invalid", 8080, {"127.0.0.1", port});
    struct Case {
        std::string url;
        std::string host; // the Host header the server sees
    };
    const Case cases[] = {
        {"http://peer.invalid/hello", "peer.invalid"},
        {"http://PEER.Invalid.:81/hello", "PEER.Invalid.:81"},
        {"http://same-port.invalid:" + std::to_string(port) + "/hello",
         "same-port.invalid:" + std::to_string(port)},
        // The name's entry for the port asked for wins over its entry for any port.
        {"http://two.invalid:8080/hello", "two.invalid:8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        size_t before = server.requests().size();
        auto result = load(c.url);
        ASSERT_FALSE(result->error) << result->error->description();
        EXPECT_EQ(result->statusCode(), 200);
        EXPECT_EQ(result->body, "hello");
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().back().header("Host"), c.host);
    }
    // The any-port entry still answers every other port of the name, and misses.
    auto refused = load("http://two.invalid/hello");
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code(), Foundation::URLErrorCannotConnectToHost);
}

TEST_F(HostTableTest, ANameNotInTheTableGoesThroughTheSystemsLookup)
{
    HostTable::add("peer.invalid", {"127.0.0.1", server.port()});
    auto viaLookup = load(server.url("/hello", "localhost"));
    ASSERT_FALSE(viaLookup->error) << viaLookup->error->description();
    EXPECT_EQ(viaLookup->body, "hello");

    // The table answers for its own names only, and no longer once a name is removed.
    HostTable::remove("Peer.Invalid");
    for (const char* url : {"http://absent.invalid/hello", "http://peer.invalid/hello"}) {
        auto result = load(url);
        ASSERT_TRUE(result->error) << url;
        EXPECT_EQ(result->error->code(), Foundation::URLErrorCannotFindHost) << url;
    }
}

TEST_F(HostTableTest, ReachabilityAnswersForATableNameWithoutALookup)
{
    auto reference = NetworkReachability::createWithName("peer.invalid");
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->needsLookup());
    // Only port-specific entries: the name is still the table's.
    HostTable::add("peer.invalid", 443, {"127.0.0.1", server.port()});
    EXPECT_FALSE(reference->needsLookup());
    NetworkReachability::Flags flags = 0;
    EXPECT_TRUE(reference->getFlags(flags));
    EXPECT_EQ(flags, Local);
    EXPECT_TRUE(NetworkReachability::createWithName("other.invalid")->needsLookup());
}

TEST_F(HostTableTest, SocketsResolveATableNameToItsEndpointAndOtherNamesByLookup)
{
    HostTable::add("peer.invalid", {"127.0.0.1", server.port()});
    std::vector<sockaddr_storage> addresses = HostTable::resolve("peer.invalid", 80);
    ASSERT_EQ(addresses.size(), 1u);
    ASSERT_EQ(addresses[0].ss_family, AF_INET);
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(addresses[0]);
    EXPECT_EQ(ntohs(v4.sin_port), server.port());
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&v4), sizeof v4), 0);
    ::close(fd);

    EXPECT_FALSE(HostTable::resolve("localhost", server.port()).empty());
    std::string error;
    EXPECT_TRUE(HostTable::resolve("absent.invalid", 80, &error).empty());
    EXPECT_NE(error.find("absent.invalid"), std::string::npos) << error;
    // Tests ask no DNS: the test main turns the system's lookup off, "localhost" aside.
    EXPECT_NE(error.find("the system's lookup is off"), std::string::npos) << error;
}

// The table is for servers on this machine; anything else is a programming error.
TEST_F(HostTableTest, AnEntryThatIsNoNameOrNotLoopbackRaises)
{
    struct Case {
        const char* name;
        const char* address;
    };
    const Case cases[] = {
        {"", "127.0.0.1"},
        {"10.0.0.1", "127.0.0.1"},
        {"a..b", "127.0.0.1"},
        {"a b.invalid", "127.0.0.1"},
        {"peer.invalid", "10.0.0.1"},
        {"peer.invalid", "localhost"},
        {"peer.invalid", "::2"},
        {"peer.invalid", ""},
        {"*", "127.0.0.1"},
        {"a.*.invalid", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(HostTable::add(c.name, {c.address, 80}), Foundation::Exception)
            << c.name << " " << c.address;
        EXPECT_FALSE(HostTable::contains(c.name)) << c.name;
    }
    EXPECT_THROW(HostTable::add("peer.invalid", 0, {"127.0.0.1", 80}), Foundation::Exception);
    HostTable::add("peer.invalid", {"::1", 80});
    HostTable::add("peer2.invalid", {"127.0.0.2", 80});
    EXPECT_EQ(HostTable::lookup("peer.invalid", 1), (HostTable::Endpoint{"::1", 80}));
}

} // namespace

// A wildcard entry covers the names one label under it, as a certificate's wildcard does, and
// an exact entry wins over it.
TEST_F(HostTableTest, AWildcardCoversOneLabelAndAnExactNameWins)
{
    HostTable::add("*.service.invalid", 443, {"127.0.0.1", 1443});
    HostTable::add("exact.service.invalid", {"127.0.0.2", 0});
    struct Case {
        const char* name;
        std::optional<HostTable::Endpoint> expected;
    };
    const Case cases[] = {
        {"a1b2c3.service.invalid", HostTable::Endpoint{"127.0.0.1", 1443}},
        {"A1B2C3.Service.Invalid.", HostTable::Endpoint{"127.0.0.1", 1443}},
        {"exact.service.invalid", HostTable::Endpoint{"127.0.0.2", 443}},
        {"service.invalid", std::nullopt},
        {"x.a1b2c3.service.invalid", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostTable::lookup(c.name, 443), c.expected) << c.name;
    EXPECT_FALSE(HostTable::lookup("a1b2c3.service.invalid", 80));
    EXPECT_TRUE(HostTable::contains("a1b2c3.service.invalid"));
}
