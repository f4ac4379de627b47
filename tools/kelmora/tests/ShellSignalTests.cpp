// SIGTERM and SIGINT end the shell promptly in every state: here while a script waits and the
// shell shows, as its problem-report page, a page whose timers double without end (each starts
// two more), the page served by the shell's own demo server through its test route. The shell
// runs as a child process; the signal comes once the page's script runs and has filled its
// timers. The main thread must take the signal between the page's timers and end the run itself
// (the script fails at its wait, "interrupted"), not be cut off by the signal thread once the
// grace has gone ("ended by a signal"). How soon is the grace's to say; a bound here in real
// time would measure the machine's load.
#include "demo/Catalogue.h"
#include "testing/ChildProcess.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Longer than anything the shell may take after a signal (the grace, the termination's bound and
// what follows it), however loaded the machine.
constexpr auto SignalEndsWithin = 60s;

constexpr const char* DoublingChainPage =
    "<html><head><title>Сообщить о проблеме</title></head><body><p>Цепочка</p><script>"
    "console.log('chain started');"
    "function grow() { setTimeout(grow, 0); setTimeout(grow, 0); } grow();"
    "</script></body></html>";

std::string signalTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// POSTs `body` to the path on 127.0.0.1:port; the answer's status line.
std::string postToLoopback(uint16_t port, const std::string& path, const std::string& body)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return "no connection";
    }
    std::string request = "POST " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/html\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

bool waitForText(const std::string& path, const std::string& text, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (signalTestFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Whether 127.0.0.1:port can be bound now (no listener, and no connection using it as its own end).
bool bindable(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A free port whose next port is free too: the demo server listens on both.
uint16_t freePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt)
        if (uint16_t port = Testing::HttpServer::closedPort(); port && port < 65535 && bindable(port + 1))
            return port;
    return 0;
}

class ShellSignalTest : public testing::TestWithParam<int> {};

TEST_P(ShellSignalTest, TheShellEndsItsRunWhileItShowsAPageWhoseTimersDouble)
{
    int signal = GetParam();
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    std::string folder = Testing::TestEnvironment::makeTempDir("signal");
    // The top show's tile once the catalogue shows it, then its page's problem-report button
    // once that shows.
    const std::string top = Demo::Catalogue(Demo::Catalogue::Parameters{}).topRatedShow()->title;
    std::string script = folder + "/report.txt";
    std::ofstream(script) << "await " << top << "\ntap " << top
                          << "\nawait Сообщить о проблеме\ntap report a problem\nwait 300\n";
    uint16_t port = freePortPair();
    ASSERT_NE(port, 0);
    std::string portText = std::to_string(port);

    Testing::ChildOptions output;
    output.out = folder + "/out";
    output.err = folder + "/err";
    Testing::ChildProcess shell({KELMORA_SHELL, "--home", home, "--port", portText, "--script", script},
                                output);
    ASSERT_TRUE(shell.started());

    bool shown =
        waitForText(folder + "/out", "kelmora: demo server on", 60s) &&
        postToLoopback(port, "/_demo/report_problem", DoublingChainPage) == "HTTP/1.1 204 No Content" &&
        waitForText(folder + "/err", "Page console log: chain started", 90s);
    if (!shown) {
        shell.finish(0ms);
        FAIL() << "the page was not shown\n"
               << signalTestFile(folder + "/out") << signalTestFile(folder + "/err");
    }
    std::this_thread::sleep_for(1500ms); // the chain grown as far as it goes

    ASSERT_EQ(::kill(shell.pid(), signal), 0);
    Testing::ChildEnd end =
        shell.finish(std::chrono::duration_cast<std::chrono::milliseconds>(SignalEndsWithin));
    std::string err = signalTestFile(folder + "/err");
    std::string last = err.substr(err.size() - std::min<size_t>(err.size(), 4000));
    EXPECT_EQ(end.status, 1) << "signal " << signal << "\n" << last;
    EXPECT_NE(err.find("kelmora: " + script + ":5: wait 300: interrupted"), std::string::npos) << last;
    EXPECT_EQ(err.find("kelmora: ended by a signal"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShellSignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
