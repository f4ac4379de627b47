// The demo server as a program of its own (kelmora-demo-server) and the shell pointed at it with
// --server: its command line, its private data folder, and a whole tour whose every peer, plain
// or TLS, is reached at the one address the user gave, read from the server's log of exchanges.
#include "platform/foundation/Data.h"
#include "testing/ChildProcess.h"
#include "testing/HttpConnection.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// Named, so that the shell's test files can share a unity build.
namespace ServerProgramTests {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A program a test starts, its output going to files of its own.
struct Program {
    Testing::ChildProcess process;
    std::string folder;

    // What it has written so far to its standard output and error.
    std::string out() const
    {
        return Foundation::Data::contentsOfFile(folder + "/out").value_or(Foundation::Data()).toString();
    }
    std::string err() const
    {
        return Foundation::Data::contentsOfFile(folder + "/err").value_or(Foundation::Data()).toString();
    }
};

int s_runs = 0;

Program start(const std::string& binary, const std::vector<std::string>& arguments,
              std::optional<std::vector<std::string>> environment = {})
{
    std::string folder = Testing::TestEnvironment::makeTempDir("run-" + std::to_string(s_runs++));
    std::vector<std::string> all = {binary};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Testing::ChildOptions options;
    options.environment = std::move(environment);
    options.out = folder + "/out";
    options.err = folder + "/err";
    return {Testing::ChildProcess(all, options), folder};
}

// The text after `prefix` on the line of the program's standard output that holds it, once the
// program has written it (real time, at most `limit`); nothing after that.
std::optional<std::string> awaitLine(const Program& program, const std::string& prefix,
                                     std::chrono::seconds limit = std::chrono::seconds(60))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::string out = program.out();
        size_t at = out.find(prefix);
        size_t end = at == std::string::npos ? at : out.find('\n', at);
        if (end != std::string::npos)
            return out.substr(at + prefix.size(), end - at - prefix.size());
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A running kelmora-demo-server and the origin it listens at ("http://127.0.0.1:PORT").
struct RunningDemo {
    Program program;
    std::string origin;
    uint16_t port = 0;

    // Ends it as the user would (SIGTERM); how it ended.
    Testing::ChildEnd stop()
    {
        ::kill(program.process.pid(), SIGTERM);
        return program.process.finish(std::chrono::seconds(30));
    }
};

std::optional<RunningDemo> startDemo(const std::vector<std::string>& arguments)
{
    RunningDemo demo{start(KELMORA_DEMO_SERVER, arguments), {}, 0};
    std::optional<std::string> listening = awaitLine(demo.program, "listening on ");
    if (!listening) {
        ADD_FAILURE() << "the demo server did not start: " << demo.program.out() << demo.program.err();
        return std::nullopt;
    }
    demo.origin = listening->substr(0, listening->find(' '));
    demo.port = uint16_t(std::stoi(demo.origin.substr(demo.origin.rfind(':') + 1)));
    return demo;
}

TEST(DemoServerProgramTest, AWrongArgumentIsNamedWithTheReasonAndHelpExitsWithZero)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string said; // on the error output, with the usage line
    };
    const Case cases[] = {
        {{"--frobnicate"}, "kelmora-demo-server: unknown argument \"--frobnicate\""},
        {{"--port", "70000"}, "kelmora-demo-server: --port \"70000\": not a port number from 0 to 65535"},
        {{"--tls-port", "-1"}, "kelmora-demo-server: --tls-port \"-1\": not a port number from 0 to 65535"},
        {{"--port"}, "kelmora-demo-server: --port needs a value"},
        {{"--shows", "many"},
         "kelmora-demo-server: --shows \"many\": not a number of shows from 0 to 1000000"},
        {{"--shows", "-1"}, "kelmora-demo-server: --shows \"-1\": not a number of shows from 0 to 1000000"},
        {{"--data-dir", ""}, "kelmora-demo-server: --data-dir \"\": the data folder's name is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Program run = start(KELMORA_DEMO_SERVER, c.arguments);
        Testing::ChildEnd end = run.process.finish(std::chrono::seconds(30));
        EXPECT_EQ(end.status, 2) << run.out() << run.err();
        EXPECT_THAT(run.err(), HasSubstr(c.said + "\nusage: kelmora-demo-server"));
        EXPECT_THAT(run.out(), IsEmpty());
    }
    for (const char* help : {"--help", "-h"}) {
        Program run = start(KELMORA_DEMO_SERVER, {help});
        Testing::ChildEnd end = run.process.finish(std::chrono::seconds(30));
        EXPECT_EQ(end.status, 0) << run.err();
        EXPECT_THAT(run.out(), HasSubstr("usage: kelmora-demo-server"));
        EXPECT_THAT(run.out(), HasSubstr("--data-dir DIR"));
        EXPECT_THAT(run.err(), IsEmpty());
    }
}

// Without --data-dir each server makes a folder of its own, readable by its owner only (it holds
// the CA's key), and removes it when it ends; a folder the user names is kept.
TEST(DemoServerProgramTest, ItsDataGoesIntoANewPrivateFolderRemovedAtTheEnd)
{
    std::optional<RunningDemo> first = startDemo({"--port", "0", "--shows", "1"});
    std::optional<RunningDemo> second = startDemo({"--port", "0", "--shows", "1"});
    ASSERT_TRUE(first && second);
    std::vector<std::string> folders;
    for (RunningDemo* demo : {&*first, &*second}) {
        std::optional<std::string> line = awaitLine(demo->program, "data folder: ");
        ASSERT_TRUE(line) << demo->program.out();
        folders.push_back(line->substr(0, line->find(' ')));
        struct stat info {};
        ASSERT_EQ(::stat(folders.back().c_str(), &info), 0) << folders.back();
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folders.back();
        EXPECT_TRUE(std::filesystem::exists(folders.back() + "/ca-key.pem"));
    }
    EXPECT_NE(folders[0], folders[1]);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((i == 0 ? *first : *second).stop().status, 0);
        EXPECT_FALSE(std::filesystem::exists(folders[i])) << folders[i];
    }

    std::string named = Testing::TestEnvironment::makeTempDir("named");
    std::optional<RunningDemo> kept = startDemo({"--port", "0", "--shows", "1", "--data-dir", named});
    ASSERT_TRUE(kept);
    EXPECT_EQ(awaitLine(kept->program, "data folder: "), named);
    EXPECT_EQ(kept->stop().status, 0);
    EXPECT_TRUE(std::filesystem::exists(named + "/ca.pem"));
}

// One exchange of the demo's log: "demo: GET /data/init.json 200 1234 (http on port 8080)".
struct Exchange {
    std::string path;
    std::string scheme;
    int port = 0;
};

std::vector<Exchange> exchanges(const std::string& log)
{
    static const std::regex line(R"(demo: [A-Z]+ (\S+) \d+ \d+ \((https?) on port (\d+)\))");
    std::vector<Exchange> found;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        found.push_back({(*it)[1].str(), (*it)[2].str(), std::stoi((*it)[3].str())});
    return found;
}

class ServerTourTest : public ::testing::TestWithParam<const char*> {};

// The README's example: the demo server on its one port, and the shell's tour against it with
// nothing set by hand (no extra CA files). Every peer the tour reaches answers at that port,
// over TLS where it speaks https.
TEST_P(ServerTourTest, EveryPeerOfATourIsReachedAtTheServersOnePort)
{
    const std::string device = GetParam();
    std::optional<RunningDemo> demo = startDemo({"--port", "0"});
    ASSERT_TRUE(demo);
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    // On the phone the address carries a user part, which is used and never printed.
    const std::string userPart = "kelmora-user:Secret-Word@";
    std::string server = demo->origin;
    if (device == "iphone")
        server.insert(server.find("//") + 2, userPart);
    Program tour = start(KELMORA_SHELL,
                         {"--home", home, "--server", server, "--device", device, "--tour", "--watch", "5"},
                         Testing::currentEnvironment({"KELMORA_EXTRA_CA_FILES", "KELMORA_VIDEO_SITE"}));
    Testing::ChildEnd ended = tour.process.finish(std::chrono::seconds(100));
    EXPECT_EQ(demo->stop().status, 0);
    ASSERT_EQ(ended.status, 0) << tour.out() << tour.err();
    EXPECT_THAT(tour.out(),
                HasSubstr("kelmora: server " + demo->origin + " (its own CA trusted for TLS at 127.0.0.1:" +
                          std::to_string(demo->port) + " alone)"));
    EXPECT_THAT(tour.err(), Not(HasSubstr("cannot be reached")));
    for (const std::string& output : {tour.out(), tour.err()})
        EXPECT_THAT(output, Not(HasSubstr("Secret-Word")));

    std::vector<Exchange> seen = exchanges(demo->program.err());
    ASSERT_FALSE(seen.empty()) << demo->program.err();
    std::vector<std::string> elsewhere;
    for (const Exchange& exchange : seen)
        if (exchange.port != demo->port)
            elsewhere.push_back(exchange.scheme + " " + exchange.path + " on " +
                                std::to_string(exchange.port));
    EXPECT_THAT(elsewhere, IsEmpty());

    struct Peer {
        const char* name;
        const char* path; // what its exchanges' paths begin with
        const char* scheme;
    };
    std::vector<Peer> peers = {
        {"settings", "/data/init.json", "http"},
        {"catalogue", "/data/data_ru.zip", "http"},
        {"details", "/api/kelmora/", "http"},
        {"posters", "/images/posters/", "http"},
        {"video site", "/video_ext.php", "https"},
        {"video files", "/videos/", "http"},
        {"analytics collector", "/aas.do", "http"},
        {"performance collector", "/mobile/v1/", "https"},
        // The full-screen ad after the playback, and the phone's banner.
        {"store promotion", "/api/v4/mobile_apps/", "https"},
    };
    if (device == "ipad")
        peers.push_back({"banner ad server", "/mads/static/sdk/native/sdk-core-v40.js", "https"});
    for (const Peer& peer : peers) {
        bool reached = false;
        for (const Exchange& exchange : seen)
            reached = reached || (exchange.path.starts_with(peer.path) && exchange.scheme == peer.scheme);
        EXPECT_TRUE(reached) << peer.name << " was not reached over " << peer.scheme;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, ServerTourTest, ::testing::Values("ipad", "iphone"));

// The files under `folder` whose bytes hold `text`, by their paths under it.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text)
{
    std::vector<std::string> holding;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error) && Foundation::Data::contentsOfFile(it->path().string())
                                                  .value_or(Foundation::Data())
                                                  .toString()
                                                  .find(text) != std::string::npos)
            holding.push_back(it->path().lexically_relative(folder).string());
    return holding;
}

// A password given in the server's address (user:password@) reaches the server alone: no line
// the shell or the application prints shows the user part, a refusal's included, which names
// the address without it, and no file the run writes keeps it (the home, with the answers its
// cache keeps, and the device's folders beside it), whatever the run did with the address.
TEST(ServerUserPartTest, APasswordInTheServersAddressIsNeverPrintedNorKept)
{
    std::optional<RunningDemo> demo = startDemo({"--port", "0", "--shows", "12"});
    ASSERT_TRUE(demo);
    const std::string answering = "127.0.0.1:" + std::to_string(demo->port);
    const std::string refusing = "127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort());
    struct Case {
        std::string server;
        int status;
        std::string said; // on the standard error
    };
    const Case cases[] = {
        {"http://alice:s3cretPW@" + answering, 0, ""},
        {"http://alice:s3cretPW@" + refusing, 1,
         "kelmora: the server http://" + refusing + " cannot be reached"},
        {"http://alice:s3cretPW@127.0.0.1:99999", 2,
         "kelmora: --server \"http://127.0.0.1:99999\": the port is not from 1 to 65535"},
        {"http://alice:s3cretPW@[::1]:8080", 2,
         "kelmora: --server \"http://[::1]:8080\": an IPv6 address is not taken"},
        {"http://alice:s3cretPW@" + answering + "/?q", 2,
         "kelmora: --server \"http://" + answering + "/?q\": the address is a base"},
        {"http://alice:s3cret PW@" + answering, 2,
         "kelmora: --server \"http://" + answering + "\": not an http:// or https:// address"},
        {"alice:s3cretPW@" + answering, 2,
         "kelmora: --server \"" + answering + "\": not an http:// or https:// address"},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Every file the run writes lies in this folder: the home, and the device's folders beside it.
        const std::string folder =
            Testing::TestEnvironment::makeTempDir("user-part-" + std::to_string(runs++));
        const std::string home = folder + "/home";
        Program run =
            start(KELMORA_SHELL, {"--home", home, "--server", c.server, "--until-catalogue", "--for", "60"},
                  Testing::currentEnvironment({"KELMORA_EXTRA_CA_FILES"}));
        Testing::ChildEnd end = run.process.finish(std::chrono::seconds(100));
        EXPECT_EQ(end.status, c.status) << run.out() << run.err();
        EXPECT_THAT(run.err(), HasSubstr(c.said));
        for (const char* secret : {"s3cret", "alice"}) {
            EXPECT_THAT(run.out() + run.err(), Not(HasSubstr(secret)));
            EXPECT_THAT(filesHolding(folder, secret), IsEmpty()) << secret;
        }
        if (c.status == 0) {
            EXPECT_THAT(filesHolding(home + "/Library/Caches/URLCache", "/data/init.json"), Not(IsEmpty()))
                << "the answers the run cached are kept, under the address without its user part";
        }
    }
    EXPECT_EQ(demo->stop().status, 0);
}

// The vendor ad SDK's server is given with a password: its requests are measured by the
// performance agent, whose collector (the built-in demo's) prints each one it hears of. Neither
// what the agent sends nor any line nor any file of the run holds the user part.
TEST(ServerUserPartTest, APasswordInTheAdServersAddressIsNeverPrintedKeptNorSentToACollector)
{
    Testing::HttpServer adServer;
    adServer.on("POST", "/v5/getAds.do",
                [](const Testing::HttpRequest&, Testing::HttpResponse& answer) { answer.status = 500; });
    ASSERT_TRUE(adServer.start());
    const std::string folder = Testing::TestEnvironment::makeTempDir("ad-server-user-part");
    const std::string address = adServer.origin().substr(std::string("http://").size());
    // Past the agent's first harvest (10 s after it connects), so the collector hears of the asks.
    Program run = start(KELMORA_SHELL, {"--home", folder + "/home", "--port", "0", "--device", "iphone",
                                        "--screen", "zorvelads", "--ad-server",
                                        "http://alice:s3cretPW@" + address + "/", "--for", "20"});
    Testing::ChildEnd end = run.process.finish(std::chrono::seconds(100));
    ASSERT_EQ(end.status, 0) << run.out() << run.err();
    EXPECT_THAT(run.out() + run.err(), HasSubstr("  http://" + address + "/v5/getAds.do 500"))
        << "the collector lists the ad server's asks, named without the user part";
    for (const char* secret : {"s3cret", "alice"}) {
        EXPECT_THAT(run.out() + run.err(), Not(HasSubstr(secret)));
        EXPECT_THAT(filesHolding(folder, secret), IsEmpty()) << secret;
    }
}

// A server that answers what is no HTTP at all is said to have answered unreadably, never to be
// unreachable nor to have an unsupported address.
TEST(ServerAnswerTest, AServerAnsweringGarbageIsSaidToGiveAnAnswerThatCannotBeRead)
{
    Testing::HttpServer garbage;
    for (const char* method : {"GET", "HEAD"})
        garbage.onPrefix(method, "/", [](const Testing::HttpRequest&, Testing::HttpResponse& answer) {
            answer.takeOver([](Testing::HttpConnection& connection) {
                connection.write("garbage, not an HTTP answer\r\n\r\n");
                connection.close();
            });
        });
    ASSERT_TRUE(garbage.start());
    const std::string home = Testing::TestEnvironment::makeTempDir("garbage-home");
    Program run = start(KELMORA_SHELL,
                        {"--home", home, "--server", garbage.origin(), "--until-catalogue", "--for", "60"});
    Testing::ChildEnd end = run.process.finish(std::chrono::seconds(100));
    EXPECT_EQ(end.status, 1) << run.out() << run.err();
    EXPECT_THAT(run.err(), HasSubstr("kelmora: the server " + garbage.origin() +
                                     " answered, but its answer could not be read"));
    EXPECT_THAT(run.err(), HasSubstr("kelmora: catalogue job failed: "));
    EXPECT_THAT(run.err(),
                HasSubstr("/data/init.json (its answer could not be read (it is no HTTP answer))"));
    EXPECT_THAT(run.out() + run.err(), Not(HasSubstr("unsupported URL")));
}

} // namespace ServerProgramTests
