// The shell as a user meets it: its command line (help, wrong arguments named with the reason,
// the app home it picks), the demo server's address that a home keeps from launch to launch, its
// jobs ending as soon as the application has failed, its snapshots and scripts, and its desktop
// window. The command line and the address are tried in-process; the rest runs the `kelmora`
// program itself, each launch a process of its own.
#include "tools/kelmora/DemoServerAddress.h"
#include "tools/kelmora/ShellOptions.h"
#include "tools/kelmora/TestScreens.h"
#include "tools/kelmora/TourJob.h"

#include "app/DownloadModel.h"
#include "app/SettingsManager.h"
#include "app/tests/RawRows.h"
#include "demo/Catalogue.h"
#include "libs/json/JsonParsing.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/String.h"
#include "platform/graphics/Image.h"
#include "testing/ChildProcess.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "toolkit/controllers/RatingPrompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// ---------------------------------------------------------------------------------------
// The command line

struct WrongCase {
    std::vector<std::string> arguments;
    std::string named;  // the argument the error names
    std::string reason; // and part of why
};

TEST(ShellOptionsTest, AWrongArgumentIsNamedWithTheReason)
{
    const WrongCase cases[] = {
        {{"--watch", "4"}, "--watch \"4\"", "at least 5 seconds"},
        {{"--watch", "nan"}, "--watch \"nan\"", "at least 5 seconds"},
        {{"--server", "ftp://x"}, "--server \"ftp://x\"", "http:// or https://"},
        {{"--server", "http://[::1]:8080"}, "--server \"http://[::1]:8080\"", "IPv6 address is not taken"},
        {{"--server", "https://[fe80::1]/"}, "--server \"https://[fe80::1]/\"", "IPv6 address is not taken"},
        {{"--server", "http://127.0.0.1:99999"},
         "--server \"http://127.0.0.1:99999\"",
         "port is not from 1 to 65535"},
        {{"--server", "https://example.test:0/"},
         "--server \"https://example.test:0/\"",
         "port is not from 1"},
        {{"--server", "http://127.0.0.1:8080/path?q"},
         "--server \"http://127.0.0.1:8080/path?q\"",
         "no query"},
        {{"--server", "http://127.0.0.1:8080/#top"},
         "--server \"http://127.0.0.1:8080/#top\"",
         "no fragment"},
        {{"--watch", "10"}, "--watch", "needs --tour"},
        {{"--watch", "10", "--until-catalogue"}, "--watch", "needs --tour"},
        {{"--device", "ipod"}, "--device \"ipod\"", "ipad or iphone"},
        {{"--for", "-1"}, "--for \"-1\"", "number of seconds"},
        {{"--for", "inf"}, "--for \"inf\"", "number of seconds"},
        {{"--for", "1e300"}, "--for \"1e300\"", "number of seconds"},
        {{"--port", "65535"}, "--port \"65535\"", "port number from 0 to 65534"},
        {{"--port", "x1"}, "--port \"x1\"", "port number"},
        {{"--home", ""}, "--home \"\"", "empty"},
        {{"--home"}, "--home", "needs a value"},
        {{"--frobnicate"}, "\"--frobnicate\"", "unknown argument"},
        {{"--tour", "--until-catalogue"}, "--tour and --until-catalogue", "choose one"},
        {{"--server", "http://127.0.0.1:1", "--port", "5"}, "--port", "does not run with --server"},
        {{"--snapshot", ""}, "--snapshot \"\"", "empty"},
        {{"--tour", "--screen", "grid"}, "--screen", "not in the job of --tour"},
        {{"--until-catalogue", "--window"}, "--script and --window", "not the job of --until-catalogue"},
        {{"--tour", "--script", "s.txt"}, "--script and --window", "not the job of --tour"},
        {{"--until-catalogue", "--snapshot", "shots"}, "--snapshot", "not the job of --until-catalogue"},
        {{"--ad-network", "Cadrelle"},
         "--ad-network \"Cadrelle\"",
         "ad networks the application knows (tamblet, pexora or cadrelle)"},
        {{"--ad-network", "hvx"},
         "--ad-network \"hvx\"",
         "ad networks the application knows (tamblet, pexora or cadrelle)"},
        {{"--server", "http://127.0.0.1:1", "--ad-network", "cadrelle"},
         "--ad-network",
         "not run with --server"},
        {{"--demo-switch", "/_demo/cadrelle/creative"},
         "--demo-switch \"/_demo/cadrelle/creative\"",
         "PATH=BODY"},
        {{"--demo-switch", "/data/init.json=x"}, "--demo-switch", "under /_demo/"},
        {{"--server", "http://127.0.0.1:1", "--demo-switch", "/_demo/x/y=1"},
         "--demo-switch",
         "not run with --server"},
        {{"--screen", "zorvelads", "--ad-server", "ads.test"},
         "--ad-server \"ads.test\"",
         "http:// or https://"},
        {{"--ad-server", "http://127.0.0.1:1"}, "--ad-server", "needs --screen zorvelads"},
        {{"--screen", "hvx", "--ad-server", "http://127.0.0.1:1"}, "--ad-server", "needs --screen zorvelads"},
        // An address is judged as it reads, wherever its user part puts the host, and named
        // without that part, which may hold a password (never shown below).
        {{"--server", "http://alice:s3cretPW@[::1]:8080"},
         "--server \"http://[::1]:8080\"",
         "IPv6 address is not taken"},
        {{"--server", "HTTPS://alice:s3cretPW@[v1.x]/"},
         "--server \"HTTPS://[v1.x]/\"",
         "IPv6 address is not taken"},
        {{"--server", "http://alice:s3cretPW@127.0.0.1:99999"},
         "--server \"http://127.0.0.1:99999\"",
         "port is not from 1 to 65535"},
        {{"--server", "http://alice:s3cretPW@127.0.0.1:8080/path?q"},
         "--server \"http://127.0.0.1:8080/path?q\"",
         "no query"},
        {{"--server", "ftp://alice:s3cretPW@127.0.0.1"},
         "--server \"ftp://127.0.0.1\"",
         "http:// or https://"},
        {{"--server", "http://alice:s3cret PW@127.0.0.1/a@b"},
         "--server \"http://127.0.0.1/a@b\"",
         "http:// or https://"},
        {{"--server", "alice:s3cretPW@127.0.0.1"}, "--server \"127.0.0.1\"", "http:// or https://"},
        {{"--server", "http://alice:s3cretPW@"}, "--server \"http://\"", "http:// or https://"},
        {{"--screen", "zorvelads", "--ad-server", "ftp://alice:s3cretPW@ads.test"},
         "--ad-server \"ftp://ads.test\"",
         "http:// or https://"},
        // The ad server's address is read and judged as the server's.
        {{"--screen", "zorvelads", "--ad-server", "http://alice:s3cretPW@127.0.0.1:8080/?x=1"},
         "--ad-server \"http://127.0.0.1:8080/?x=1\"",
         "no query"},
        {{"--screen", "zorvelads", "--ad-server", "http://alice:s3cretPW@127.0.0.1:8080/#top"},
         "--ad-server \"http://127.0.0.1:8080/#top\"",
         "no fragment"},
        {{"--screen", "zorvelads", "--ad-server", "http://alice:s3cretPW@127.0.0.1:99999"},
         "--ad-server \"http://127.0.0.1:99999\"",
         "port is not from 1 to 65535"},
        {{"--screen", "zorvelads", "--ad-server", "http://alice:s3cretPW@[::1]:8080"},
         "--ad-server \"http://[::1]:8080\"",
         "IPv6 address is not taken"},
    };
    for (const WrongCase& c : cases) {
        std::string error;
        EXPECT_FALSE(ShellOptions::parse(c.arguments, &error)) << c.arguments[0];
        EXPECT_THAT(error, HasSubstr(c.named));
        EXPECT_THAT(error, HasSubstr(c.reason));
        EXPECT_THAT(error, Not(HasSubstr("s3cret")));
        EXPECT_THAT(error, Not(HasSubstr("alice")));
    }
}

TEST(ShellOptionsTest, TestScreensAreTheTablesRowsAndAnUnknownNameFailsWithTheirList)
{
    std::string usage = ShellOptions::usage();
    for (const TestScreen& screen : TestScreen::all()) {
        auto options = ShellOptions::parse({"--screen", screen.name}, nullptr);
        ASSERT_TRUE(options) << screen.name;
        EXPECT_EQ(options->screen, screen.name);
        EXPECT_EQ(TestScreen::named(screen.name), &screen);
        EXPECT_THAT(usage, HasSubstr(std::string(screen.name) + " ")) << "--help lists " << screen.name;
        EXPECT_THAT(usage, HasSubstr(screen.summary));
    }
    // Case and surrounding spaces matter: a name is a row's name exactly.
    for (const char* unknown : {"catalogue", "Grid", "grid ", ""}) {
        std::string error;
        EXPECT_FALSE(ShellOptions::parse({"--screen", unknown}, &error)) << unknown;
        EXPECT_THAT(error, HasSubstr("--screen \"" + std::string(unknown) + "\": no such test screen"));
        for (const TestScreen& screen : TestScreen::all())
            EXPECT_THAT(error, HasSubstr(screen.name));
        EXPECT_EQ(TestScreen::named(unknown), nullptr);
    }
}

TEST(ShellOptionsTest, ValuesAreReadAndTheLastOfARepeatedSwitchCounts)
{
    std::string error;
    auto options = ShellOptions::parse({"--home", "h", "--port", "0", "--for", "2.5", "--tour", "--watch",
                                        "5", "--device", "iphone", "--port", "18000", "--help"},
                                       &error);
    auto driven = ShellOptions::parse({"--script", "s.txt", "--snapshot", "shots", "--window", "--ad-network",
                                       "cadrelle", "--demo-switch", "/_demo/cadrelle/creative=expand",
                                       "--demo-switch", "/_demo/ad_networks="},
                                      &error);
    ASSERT_TRUE(driven) << error;
    EXPECT_EQ(driven->adNetwork, "cadrelle");
    // Every switch counts, in order, and a body may be empty.
    EXPECT_EQ(driven->demoSwitches, (std::vector<std::pair<std::string, std::string>>{
                                        {"/_demo/cadrelle/creative", "expand"}, {"/_demo/ad_networks", ""}}));
    EXPECT_EQ(driven->script, "s.txt");
    EXPECT_EQ(driven->snapshotDir, "shots");
    EXPECT_TRUE(driven->window);
    // A base with a path, a user part and the highest port is taken as given.
    auto served = ShellOptions::parse({"--server", "http://user:pw@127.0.0.1:65535/base/"}, &error);
    ASSERT_TRUE(served) << error;
    EXPECT_EQ(served->server, "http://user:pw@127.0.0.1:65535/base/");
    auto pictured = ShellOptions::parse({"--tour", "--snapshot", "steps"}, &error);
    ASSERT_TRUE(pictured) << error;
    EXPECT_EQ(pictured->snapshotDir, "steps");
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->home, "h");
    EXPECT_EQ(options->port, uint16_t(18000));
    EXPECT_EQ(options->runFor, 2.5);
    EXPECT_TRUE(options->tour);
    EXPECT_EQ(options->watchSeconds, 5);
    EXPECT_EQ(options->device, "iphone");
    EXPECT_TRUE(options->help);
    auto defaults = ShellOptions::parse({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->port);
    EXPECT_EQ(defaults->adNetwork, "");
    EXPECT_LT(defaults->runFor, 0);
}

// ---------------------------------------------------------------------------------------
// The demo server's address for a home

TEST(DemoServerAddressTest, ARequestedPortWinsThenTheRememberedOnesThenTheDefault)
{
    using Ports = DemoServerAddress::Ports;
    using Source = DemoServerAddress::Source;
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    DemoServerAddress address(home);
    Source source;
    EXPECT_EQ(address.choose(std::nullopt, &source),
              (Ports{DemoServerAddress::DefaultPort, DemoServerAddress::DefaultPort + 1}));
    EXPECT_EQ(source, Source::Default);

    ASSERT_TRUE(address.remember({41000, 41007}));
    EXPECT_EQ(DemoServerAddress(home).remembered(), (Ports{41000, 41007}));
    EXPECT_EQ(address.choose(std::nullopt, &source), (Ports{41000, 41007}));
    EXPECT_EQ(source, Source::Remembered);
    EXPECT_EQ(address.choose(uint16_t(20000), &source), (Ports{20000, 20001}));
    EXPECT_EQ(source, Source::Requested);
    EXPECT_EQ(address.choose(uint16_t(0), &source), (Ports{0, 0}));

    // Nothing usable stored is nothing remembered.
    for (const char* stored :
         {"not a property list", "<plist><dict><key>port</key><integer>0</integer>"
                                 "<key>tlsPort</key><integer>1</integer></dict></plist>"}) {
        ASSERT_TRUE(Foundation::Data::fromString(stored).writeToFile(address.path(), true));
        EXPECT_FALSE(address.remembered()) << stored;
        EXPECT_EQ(address.choose(std::nullopt),
                  (Ports{DemoServerAddress::DefaultPort, DemoServerAddress::DefaultPort + 1}));
    }
}

// ---------------------------------------------------------------------------------------
// The program

struct ShellRun {
    int status = -1; // the exit status; -1 when it did not end in time or by a signal
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
    std::string lastErrorLine() const
    {
        std::string text = err;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }
};

// Numbers the runs of a test, each with its own output folder.
int s_runs = 0;

std::string readFile(const std::string& path)
{
    std::optional<Foundation::Data> bytes = Foundation::Data::contentsOfFile(path);
    return bytes ? bytes->toString() : std::string();
}

// A shell started and not yet waited for: its process and the folder holding its output.
struct StartedShell {
    Testing::ChildProcess process;
    std::string folder;
};

#if defined(__x86_64__)
// A seccomp filter under which starting a process ends the shell with SIGSYS: fork, vfork, and
// a clone that makes a process (one that does not share memory, or one vfork-style, as
// posix_spawn makes). Threads pass, as does the leak checker's tracer, which shares memory.
// clone3 answers "not implemented", so the C library falls back to clone, whose flags a filter
// can read.
constexpr sock_filter s_noProcesses[] = {
    /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
    /* 2 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    /* 3 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
    /* 5 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
    /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fork, 6, 0),
    /* 7 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_vfork, 5, 0),
    /* 8 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
    // The flags' low word.
    /* 9 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
    /* 10 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_VFORK, 2, 0),
    /* 11 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_VM, 0, 1),
    /* 12 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    /* 13 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
};
constexpr bool s_canForbidProcesses = true;
#else
constexpr bool s_canForbidProcesses = false;
#endif

// Starts the shell with the arguments (and the environment, this process's by default), as
// the user `user` when one is given (which needs root), its output going to files. With
// `noProcesses`, starting a process of its own ends the shell with SIGSYS (where the machine
// allows the filter). A `wrapper` (a program and its arguments) runs the shell in its stead.
StartedShell startShell(const std::vector<std::string>& arguments,
                        std::optional<std::vector<std::string>> environment = {},
                        std::optional<uid_t> user = {}, bool noProcesses = false,
                        const std::vector<std::string>& wrapper = {})
{
    std::string folder = Testing::TestEnvironment::makeTempDir("run-" + std::to_string(s_runs++));
    std::vector<std::string> all = wrapper;
    all.push_back(KELMORA_SHELL);
    all.insert(all.end(), arguments.begin(), arguments.end());
    noProcesses = noProcesses && s_canForbidProcesses;
    if (!user && !noProcesses) {
        Testing::ChildOptions options;
        options.environment = std::move(environment);
        options.out = folder + "/out";
        options.err = folder + "/err";
        return {Testing::ChildProcess(all, options), folder};
    }
    std::vector<char*> argv, envp;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (environment) {
        for (std::string& e : *environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = ::open((folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err = ::open((folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Only calls that are safe in the child of a threaded process, up to the exec.
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(126);
#if defined(__x86_64__)
        sock_fprog filter{sizeof s_noProcesses / sizeof s_noProcesses[0],
                          const_cast<sock_filter*>(s_noProcesses)};
        if (noProcesses && (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                            ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0))
            ::_exit(126);
#endif
        ::execve(argv[0], argv.data(), environment ? envp.data() : environ);
        ::_exit(127);
    }
    for (int fd : {in, out, err})
        ::close(fd);
    return {Testing::ChildProcess(pid), folder};
}

// Waits for a started shell to end, or kills it after `limit`.
ShellRun finishShell(StartedShell started, std::chrono::seconds limit = std::chrono::seconds(100))
{
    ShellRun run;
    if (!started.process.started()) {
        run.err = std::string("could not start ") + KELMORA_SHELL;
        return run;
    }
    Testing::ChildEnd end = started.process.finish(limit);
    run.status = end.status;
    run.signal = end.signal;
    run.out = readFile(started.folder + "/out");
    run.err = readFile(started.folder + "/err");
    return run;
}

// Waits (real time) until what a started shell has written to its standard output (and, with
// `alsoErrors`, its standard error, where the demo's peers log) holds the text; false after
// `limit`.
bool awaitOutput(const StartedShell& started, const std::string& text,
                 std::chrono::seconds limit = std::chrono::seconds(60), bool alsoErrors = false)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto written = [&] {
        return readFile(started.folder + "/out") + (alsoErrors ? readFile(started.folder + "/err") : "");
    };
    while (written().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Runs the shell with the arguments (and the environment, this process's by default) until it
// ends, or kills it after `limit`.
ShellRun runShell(const std::vector<std::string>& arguments,
                  std::optional<std::vector<std::string>> environment = {},
                  std::chrono::seconds limit = std::chrono::seconds(100))
{
    return finishShell(startShell(arguments, std::move(environment)), limit);
}

// This process's environment with the variables named taken out (and others added).
std::vector<std::string> environmentWithout(const std::vector<std::string>& names,
                                            const std::vector<std::string>& added = {})
{
    std::vector<std::string> kept = Testing::currentEnvironment(names);
    kept.insert(kept.end(), added.begin(), added.end());
    return kept;
}

// Holds a port on 127.0.0.1 as another program would.
class PortHolder {
public:
    explicit PortHolder(uint16_t port) : m_port(port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // As a server does: the port is free to it while connections of the shell's run that
        // just ended wait out their close on it (TIME_WAIT).
        int reuse = 1;
        if (m_fd >= 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 1) == 0;
        if (!m_listening)
            m_error = std::strerror(errno);
    }
    ~PortHolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool listening() const { return m_listening; }
    const std::string& error() const { return m_error; }
    uint16_t port() const { return m_port; }

private:
    uint16_t m_port = 0;
    int m_fd = -1;
    bool m_listening = false;
    std::string m_error;
};

// "http://127.0.0.1:PORT" of the launch's "kelmora: demo server on http://127.0.0.1:PORT ..." line.
std::string demoAddress(const ShellRun& run)
{
    const std::string line = "kelmora: demo server on ";
    size_t start = run.out.find(line);
    if (start == std::string::npos)
        return {};
    start += line.size();
    return run.out.substr(start, run.out.find(' ', start) - start);
}

TEST(ShellProgramTest, HelpPrintsTheWholeUsageAndAWrongArgumentIsNamed)
{
    ShellRun help = runShell({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    for (const char* option : {"--home DIR",
                               "--server URL",
                               "--port N",
                               "--device ipad|iphone",
                               "--for SECONDS",
                               "--until-catalogue",
                               "--tour",
                               "--watch SECONDS",
                               "--self-check",
                               "--version",
                               "--help",
                               "~/.kelmora",
                               "--script FILE",
                               "expect TEXT",
                               "await TEXT",
                               "swipe up|down|left|right",
                               "scroll up|down|left|right POINTS",
                               "--snapshot DIR",
                               "--window",
                               "Exit status"})
        EXPECT_THAT(help.out, HasSubstr(option));
    EXPECT_TRUE(help.err.empty()) << help.err;

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--watch", "4"}, std::vector<std::string>{"--server", "ftp://x"},
          std::vector<std::string>{"--server", "http://127.0.0.1:99999"},
          std::vector<std::string>{"--server", "http://127.0.0.1:8080/path?q"}}) {
        ShellRun run = runShell(wrong);
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr("kelmora: " + wrong[0] + " \"" + wrong[1] + "\": "));
        EXPECT_THAT(run.err, HasSubstr("usage: kelmora"));
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(ShellProgramTest, TheHomeIsKelmoraHomeElseDotKelmoraInTheUsersHome)
{
    std::string user = Testing::TestEnvironment::makeTempDir("user");
    std::string configured = Testing::TestEnvironment::makeTempDir("configured");
    struct Case {
        std::vector<std::string> environment;
        std::string home; // empty: refused
    };
    const Case cases[] = {
        {{"KELMORA_HOME=" + configured, "HOME=" + user}, configured},
        {{"HOME=" + user}, user + "/.kelmora"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        ShellRun run =
            runShell({"--self-check"}, environmentWithout({"KELMORA_HOME", "HOME"}, c.environment));
        if (c.home.empty()) {
            EXPECT_EQ(run.status, 2);
            EXPECT_THAT(run.err, HasSubstr("no app home"));
            EXPECT_THAT(run.err, HasSubstr("--home DIR"));
            // What needs no home still works.
            ShellRun version = runShell({"--version"}, environmentWithout({"KELMORA_HOME", "HOME"}));
            EXPECT_EQ(version.status, 0) << version.err;
            EXPECT_THAT(version.out, HasSubstr("Kelmora"));
        } else {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_THAT(run.out, HasSubstr("self-check: passed (home " + c.home + ","));
        }
    }
}

// A job ends as soon as the application has failed, or as soon as the shell's own question has
// found a server that takes the connection and never answers: it says what the settings address
// answered, or what the question found, rather than wait out its time limit or the
// application's 30-second time-outs.
TEST(ShellProgramTest, AJobEndsAsSoonAsTheServerRefusesOrIsFoundSilent)
{
    PortHolder silent(Testing::HttpServer::closedPort());
    ASSERT_TRUE(silent.listening()) << silent.error();
    const std::string quiet = "http://127.0.0.1:" + std::to_string(silent.port());
    const std::string refusing = "http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort());
    const std::vector<std::string> refused = {"firstBaseUpdateFailed",
                                              "no settings document from " + refusing + "/data/init.json"};
    const std::vector<std::string> unanswered = {"the server " + quiet + " cannot be reached: ",
                                                 "(asked " + quiet + "/data/init.json)"};
    struct Case {
        std::string server;
        const char* job;
        const char* lastLine;          // how the last line of the error output begins
        std::vector<std::string> says; // and what it holds
    };
    const Case cases[] = {
        {refusing, "--until-catalogue", "kelmora: catalogue job failed: ", refused},
        {refusing, "--tour", "kelmora: tour failed at settings: ", refused},
        {quiet, "--until-catalogue", "kelmora: catalogue job failed: ", unanswered},
        {quiet, "--tour", "kelmora: tour failed at ", unanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server + " " + c.job);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        // The time limit is far longer than the failure takes: a job that waited it out says so.
        ShellRun run = runShell({"--home", home, "--server", c.server, c.job, "--for", "60"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        std::string last = run.lastErrorLine();
        EXPECT_EQ(last.rfind(c.lastLine, 0), 0u) << last;
        for (const std::string& said : c.says)
            EXPECT_THAT(last, HasSubstr(said));
        EXPECT_THAT(last, Not(HasSubstr("timed out after")));
        EXPECT_THAT(last, Not(HasSubstr("time limit")));
    }
}

// A server that takes the connection and never answers ends both jobs on the shell's own
// question (within its 5 seconds), whichever ends first: the question, or the application's
// first request (here made to end first: the server drops it, unanswered). The reason is the
// question's line, never the application's own time-outs, and the run waits for none of the
// background tasks the termination began, as nothing they send to that server can leave.
TEST(ShellProgramTest, AServerThatNeverAnswersEndsTheJobsOnTheQuestionWhicheverEndsFirst)
{
    struct Case {
        const char* job;
        const char* lastLine; // how the last line of the error output begins
        bool applicationFirst;
    };
    const Case cases[] = {
        {"--until-catalogue", "kelmora: catalogue job failed: ", false},
        {"--tour", "kelmora: tour failed at settings: ", false},
        {"--until-catalogue", "kelmora: catalogue job failed: ", true},
        {"--tour", "kelmora: tour failed at settings: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.job) + (c.applicationFirst ? ", the application's request first" : ""));
        Testing::HttpServer silent;
        if (c.applicationFirst) {
            silent.onPrefix("*", "/", [](const auto&, auto& w) { w.stall(); });
            silent.on("HEAD", "/data/init.json", [](const auto&, auto& w) { w.stall(); });
            silent.on("GET", "/data/init.json", [](const auto&, auto& w) { w.drop(); });
        } else {
            silent.setStallAfterAccept(true);
        }
        ASSERT_TRUE(silent.start());
        const std::string server = silent.origin();
        const auto started = std::chrono::steady_clock::now();
        ShellRun run = runShell({"--home", Testing::TestEnvironment::makeTempDir("home"), "--server", server,
                                 c.job, "--for", "100"});
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::string last = run.lastErrorLine();
        EXPECT_EQ(last, c.lastLine +
                            ("the server " + server + " cannot be reached: The request timed out. (asked " +
                             server + "/data/init.json)"));
        EXPECT_THAT(run.err, Not(HasSubstr("had not ended")));
        // Far below the application's own 60-second time-out, with a busy machine's margin.
        EXPECT_LT(took, std::chrono::seconds(40));
        if (c.applicationFirst) {
            std::vector<Testing::HttpRequest> asked = silent.requests();
            EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const Testing::HttpRequest& r) {
                return r.method == "GET" && r.path == "/data/init.json";
            })) << "the application's settings request was never dropped";
        }
    }
}

// With --server the application and every SDK it starts talk to that server's address and to
// nothing else: no agent keeps its vendor's host name, whose lookup would connect to a resolver
// (or to the name service's socket).
TEST(ShellProgramTest, WithAServerEveryConnectionGoesToItsAddress)
{
    const std::string strace = "/usr/bin/strace";
    if (::access(strace.c_str(), X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    const uint16_t port = Testing::HttpServer::closedPort();
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    std::string trace = Testing::TestEnvironment::makeTempDir("trace") + "/connects";
    // The leak checker stops the threads with ptrace at the end, which a traced process cannot.
    ShellRun run = finishShell(
        startShell({"--home", home, "--server", "http://127.0.0.1:" + std::to_string(port), "--for", "3"},
                   environmentWithout({"ASAN_OPTIONS"}, {"ASAN_OPTIONS=detect_leaks=0"}), {}, false,
                   {strace, "-f", "-qq", "-e", "trace=connect", "-o", trace}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    std::vector<std::string> elsewhere;
    int toServer = 0;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("connect(") == std::string::npos || line.find("sa_family=") == std::string::npos)
            continue;
        if (line.find("sin_addr=inet_addr(\"127.0.0.1\")") == std::string::npos)
            elsewhere.push_back(line);
        else if (line.find("sin_port=htons(" + std::to_string(port) + ")") != std::string::npos)
            ++toServer;
    }
    EXPECT_GT(toServer, 0) << "the settings document is asked of the server";
    EXPECT_THAT(elsewhere, ::testing::IsEmpty());
}

TEST(ShellProgramTest, ASecondLaunchOnTheSameHomeKeepsTheAddressAndNeedsNoUpdate)
{
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    ShellRun first = runShell({"--home", home, "--port", "0", "--until-catalogue"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    std::string address = demoAddress(first);
    ASSERT_FALSE(address.empty()) << first.out;
    EXPECT_THAT(first.err, HasSubstr("GET /data/data_ru.zip 200"));
    EXPECT_THAT(first.err, Not(HasSubstr("Update not needed")));

    // No --port: the home's own address.
    ShellRun second = runShell({"--home", home, "--until-catalogue"});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(demoAddress(second), address);
    EXPECT_THAT(second.err, HasSubstr("Update not needed"));
    EXPECT_THAT(second.err, Not(HasSubstr("GET /data/data_ru.zip")));

    // Another address: the archive's date follows the catalogue, not the address.
    ShellRun moved = runShell({"--home", home, "--port", "0", "--until-catalogue"});
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_THAT(moved.err, HasSubstr("Update not needed"));
    address = demoAddress(moved);

    // Another program holds the home's port: the shell stops and says what to do.
    uint16_t port = uint16_t(std::stoi(address.substr(address.rfind(':') + 1)));
    PortHolder holder(port);
    ASSERT_TRUE(holder.listening()) << holder.error();
    ShellRun held = runShell({"--home", home, "--until-catalogue"});
    EXPECT_EQ(held.status, 1);
    EXPECT_THAT(held.err, HasSubstr("127.0.0.1:" + std::to_string(port)));
    EXPECT_THAT(held.err, HasSubstr("--port N"));
    EXPECT_THAT(held.err, HasSubstr(DemoServerAddress(home).path()));
    EXPECT_EQ(DemoServerAddress(home).remembered()->plain, port) << "the home keeps its address";
}

// --ad-network reaches the demo's settings document, which the application keeps: the running
// family's network and the full-screen one are the one named, the other family's stays.
TEST(ShellProgramTest, TheAdNetworkOptionNamesTheFamilysNetworkInTheSettingsTheApplicationKeeps)
{
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    ShellRun run = runShell({"--home", home, "--port", "0", "--device", "iphone", "--ad-network", "cadrelle",
                             "--until-catalogue"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    auto info = Foundation::PropertyList::fromFile(std::string(KELMORA_BUNDLE_DIR) + "/Info.plist");
    ASSERT_TRUE(info);
    auto defaults = Foundation::PropertyList::fromFile(
        home + "/Library/Preferences/" + (*info)["CFBundleIdentifier"].stringValue() + ".plist");
    ASSERT_TRUE(defaults);
    const Foundation::Value& settings = (*defaults)[kSettingsKey];
    EXPECT_EQ(settings["iphone_network"].stringValue(), "cadrelle");
    EXPECT_EQ(settings["fullscreen_network"].stringValue(), "cadrelle");
    EXPECT_EQ(settings["ipad_network"].stringValue(), "pexora");
}

// The width and height of a PNG file (nothing when it is none).
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const std::string& path)
{
    std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return std::nullopt;
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    };
    return std::pair{word(16), word(20)};
}

TEST(ShellProgramTest, SnapshotWritesAPictureAndADumpOfTheFamilysShellOnBothDevices)
{
    struct Case {
        const char* device;
        std::pair<uint32_t, uint32_t> pixels;
        const char* root;
        const char* catalogue;
    };
    for (Case c : {Case{"ipad", {768, 1024}, "MainContainerVC_iPad", "TVshowsViewController_iPad"},
                   Case{"iphone", {640, 960}, "TabBarController_iPhone", "TVshowsViewController_iPhone"}}) {
        SCOPED_TRACE(c.device);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots") + "/new";
        ShellRun run = runShell({"--home", home, "--port", "0", "--device", c.device, "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_THAT(run.out, HasSubstr("kelmora: snapshot " + shots + "/final.png"));
        EXPECT_EQ(pngSize(shots + "/final.png"), c.pixels);
        std::string dump = readFile(shots + "/final.json");
        EXPECT_THAT(dump, HasSubstr("\"class\": \"UIWindow\""));
        EXPECT_THAT(dump, HasSubstr("\"backgroundColor\": \"UIDeviceRGBColorSpace 0 0 0 1\""));
        EXPECT_THAT(dump, HasSubstr("\"key\": true"));
        EXPECT_THAT(dump, HasSubstr("\"class\": \"" + std::string(c.root) + "\""));
        EXPECT_THAT(dump, HasSubstr("\"class\": \"" + std::string(c.catalogue) + "\""));
        // The launch has settled: the splash has left what it covered.
        EXPECT_THAT(dump, Not(HasSubstr("SplashViewController")));
    }
}

TEST(ShellProgramTest, TheTourWithSnapshotWritesAPictureAndADumpAfterEachStep)
{
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    std::string shots = Testing::TestEnvironment::makeTempDir("shots") + "/steps";
    ShellRun run = runShell(
        {"--home", home, "--port", "0", "--device", "iphone", "--tour", "--watch", "5", "--snapshot", shots});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> steps = {"install", "settings", "catalogue", "show", "episode",
                                            "resolve", "queue",    "download",  "play", "watch",
                                            "close",   "resume",   "report"};
    ASSERT_EQ(steps.size(), TourJob::steps().size());
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string name = shots + "/" + (i < 9 ? "0" : "") + std::to_string(i + 1) + "-" + steps[i];
        EXPECT_THAT(run.out, HasSubstr("kelmora: snapshot " + name + ".png"));
        EXPECT_EQ(pngSize(name + ".png"), (std::pair<uint32_t, uint32_t>{640, 960})) << name;
        EXPECT_THAT(readFile(name + ".json"), HasSubstr("\"class\": \"UIWindow\"")) << name;
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(shots))
        ++files;
    EXPECT_EQ(files, 2 * steps.size()) << "one picture and one dump per step, nothing else";
    // What each step's picture shows: the page, the popup, the queue, the library, the player.
    EXPECT_THAT(readFile(shots + "/04-show.json"),
                HasSubstr("\"class\": \"TVShowItemViewController_iPhone\""));
    EXPECT_THAT(readFile(shots + "/06-resolve.json"), HasSubstr("\"class\": \"DownloadAndWatchView\""));
    EXPECT_THAT(readFile(shots + "/07-queue.json"), HasSubstr("\"class\": \"QueueViewController_iPhone\""));
    EXPECT_THAT(readFile(shots + "/09-play.json"), HasSubstr("\"class\": \"MPMoviePlayerViewController"));
    EXPECT_THAT(run.out, HasSubstr("tour: done in "));
}

TEST(ShellProgramTest, AFreshLaunchUpdatesAndShowsTheDemoCatalogueTopRatedShowFirstOnBothDevices)
{
    const Demo::Catalogue catalogue(Demo::Catalogue::Parameters{});
    const std::string top = catalogue.topRatedShow()->title;
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = shots + "/launch.txt";
        // The catalogue fills behind the splash, which then fades away.
        ASSERT_TRUE(Foundation::Data::fromString("await " + top + "\nwait 3\nsnapshot catalogue\n")
                        .writeToFile(script, true));
        ShellRun run = runShell(
            {"--home", home, "--port", "0", "--device", device, "--script", script, "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // The top show's tile among a screenful of others.
        std::vector<std::string> titles;
        std::function<void(const Foundation::Value&)> walk = [&](const Foundation::Value& view) {
            if (view["class"].string() == "ArtworkView" && !view["hidden"].boolValue()) {
                for (const Foundation::Value& subview : view["subviews"].array())
                    if (subview["class"].string() == "UILabel") {
                        titles.push_back(subview["text"].string());
                        break;
                    }
                return;
            }
            for (const Foundation::Value& subview : view["subviews"].array())
                walk(subview);
        };
        Foundation::Value dump = JSONValue(readFile(shots + "/catalogue.json"));
        for (const Foundation::Value& window : dump["windows"].array())
            walk(window);
        EXPECT_GE(titles.size(), 3u);
        EXPECT_THAT(titles, ::testing::Contains(top));
        EXPECT_THAT(readFile(shots + "/catalogue.json"), Not(HasSubstr("Splash")));
    }
}

TEST(ShellProgramTest, AFreshLaunchShowsTheSplashThenHandsTheBlackWindowOver)
{
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = shots + "/splash.txt";
        ASSERT_TRUE(Foundation::Data::fromString("snapshot splash\nwait 3.5\nsnapshot handed\n")
                        .writeToFile(script, true));
        ShellRun run = runShell(
            {"--home", home, "--port", "0", "--device", device, "--script", script, "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::string splash = readFile(shots + "/splash.json");
        EXPECT_THAT(splash, HasSubstr("\"class\": \"SplashViewController\""));
        EXPECT_THAT(splash, HasSubstr("\"image\": \"Splash_Logo_iPad\""));
        std::string handed = readFile(shots + "/handed.json");
        EXPECT_THAT(handed, Not(HasSubstr("Splash")));
        EXPECT_THAT(handed, HasSubstr("\"backgroundColor\": \"UIDeviceRGBColorSpace 0 0 0 1\""));
    }
}

TEST(ShellProgramTest, TheGridScreensSnapshotListsTheShowsTilesWithTheirTitles)
{
    struct Case {
        const char* device;
        size_t postersPerRow;
    };
    for (Case c : {Case{"ipad", 4}, Case{"iphone", 3}}) {
        SCOPED_TRACE(c.device);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        ShellRun run = runShell(
            {"--home", home, "--port", "0", "--device", c.device, "--screen", "grid", "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        Foundation::Value dump = JSONValue(readFile(shots + "/final.json"));

        // The row cells, each with the title (its first label) of every tile it shows.
        std::vector<std::vector<std::string>> rows;
        std::function<void(const Foundation::Value&, std::vector<std::string>&)> labels =
            [&](const Foundation::Value& view, std::vector<std::string>& texts) {
                if (view["class"].string() == "UILabel")
                    texts.push_back(view["text"].string());
                for (const Foundation::Value& subview : view["subviews"].array())
                    labels(subview, texts);
            };
        std::function<void(const Foundation::Value&)> walk = [&](const Foundation::Value& view) {
            const std::string& type = view["class"].string();
            if (type == "ArtworkCell")
                rows.emplace_back();
            if (type == "ArtworkView") {
                std::vector<std::string> texts;
                labels(view, texts);
                if (!view["hidden"].boolValue() && !texts.empty())
                    rows.back().push_back(texts.front());
                return;
            }
            for (const Foundation::Value& subview : view["subviews"].array())
                walk(subview);
        };
        for (const Foundation::Value& window : dump["windows"].array())
            walk(window);
        ASSERT_GE(rows.size(), 2u) << "a screenful of rows";
        for (const auto& row : rows)
            EXPECT_EQ(row.size(), c.postersPerRow);
        for (const std::string& title : rows.front())
            EXPECT_FALSE(title.empty());
        EXPECT_NE(rows[0], rows[1]);
    }
}

// The beta SDK's update alert on its test screen: the offer's texts and the three buttons; on the
// phone, turning to landscape hides the message and turning back shows it again.
TEST(ShellProgramTest, TheBekloftScreenShowsTheUpdateAlertAndThePhoneHidesItsMessageInLandscape)
{
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    std::string shots = Testing::TestEnvironment::makeTempDir("shots");
    std::string script = shots + "/turn.txt";
    ASSERT_TRUE(
        Foundation::Data::fromString("snapshot portrait\nrotate landscape-left\nwait 1\nsnapshot landscape\n"
                                     "rotate portrait\nwait 1\nsnapshot back\n")
            .writeToFile(script, true));
    ShellRun run = runShell({"--home", home, "--port", "0", "--device", "iphone", "--screen", "bekloft",
                             "--script", script, "--snapshot", shots});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    auto alert = [&](const std::string& shot) {
        Foundation::Value dump = JSONValue(readFile(shots + "/" + shot + ".json"));
        const auto& alerts = dump["alerts"].array();
        return alerts.empty() ? Foundation::Value() : alerts.front();
    };
    Foundation::Value portrait = alert("portrait");
    EXPECT_EQ(portrait["title"].string(), "Kelmora 2.1\nNow Available");
    EXPECT_THAT(portrait["message"].string(), HasSubstr("Size: 12.4 MB"));
    std::vector<std::string> buttons;
    for (const auto& button : portrait["buttons"].array())
        buttons.push_back(button.string());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Install", "Not Now", "Skip This Build"}));
    EXPECT_EQ(alert("landscape")["message"].string(), "");
    EXPECT_EQ(alert("back")["message"].string(), portrait["message"].string());
    EXPECT_TRUE(pngSize(shots + "/landscape.png"));
}

// The frames of the views of a class in a snapshot's dump, in the order the tree lists them.
std::vector<std::vector<double>> framesOf(const Foundation::Value& node, const std::string& className)
{
    std::vector<std::vector<double>> frames;
    std::function<void(const Foundation::Value&)> walk = [&](const Foundation::Value& view) {
        if (view["class"].isString() && view["class"].string() == className) {
            std::vector<double> frame;
            for (const auto& number : view["frame"].array())
                frame.push_back(number.doubleValue());
            frames.push_back(frame);
        }
        for (const auto& child : view["subviews"].array())
            walk(child);
    };
    for (const auto& window : node["windows"].array())
        walk(window);
    return frames;
}

TEST(ShellProgramTest, TheHvxScreenPlacesTheFamilysBannersOpensTheirLinkAndPresentsTheInterstitial)
{
    struct Case {
        const char* device;
        const char* linkPoint; // near the first banner's lower right corner: the whole banner is its link
        const char* donePoint; // the browser's Done (a picture of the word)
        std::vector<std::pair<std::string, std::vector<double>>> banners; // unit, {width, height}
        std::vector<double> screen;
    } cases[] = {
        {"ipad",
         "@740,195",
         "@734,1003",
         {{"a14e0c92f5b3d763", {728, 90}}, {"a14e0c92f5b3d762", {468, 60}}},
         {768, 1024}},
        {"iphone", "@312,155", "@286,458", {{"a14e0c92f5b3d761", {320, 50}}}, {320, 480}},
    };
    for (const Case& c : cases) {
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = shots + "/hvx.txt";
        ASSERT_TRUE(Foundation::Data::fromString(
                        std::string("await Показать полноэкранную рекламу\nwait 1\nsnapshot banners\n"
                                    "tap ") +
                        c.linkPoint + "\nwait 2\nsnapshot browser\ntap " + c.donePoint + "\nwait 1\ntap " +
                        c.linkPoint + "\nwait 1\ntap " + c.donePoint +
                        "\nwait 1\n"
                        "await Показать полноэкранную рекламу\n"
                        "tap Показать полноэкранную рекламу\nwait 1\nsnapshot interstitial\n")
                        .writeToFile(script, true));
        ShellRun run = runShell({"--home", home, "--port", "0", "--device", c.device, "--screen", "hvx",
                                 "--script", script, "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << c.device << run.out << run.err;
        std::string log = run.out + run.err;

        std::vector<std::vector<double>> banners =
            framesOf(JSONValue(readFile(shots + "/banners.json")), "HVXBannerView");
        ASSERT_EQ(banners.size(), c.banners.size()) << c.device;
        for (size_t i = 0; i < banners.size(); ++i) {
            const auto& [unit, size] = c.banners[i];
            EXPECT_EQ(std::vector<double>(banners[i].begin() + 2, banners[i].end()), size)
                << c.device << " " << unit;
            EXPECT_THAT(log, HasSubstr("kelmora: hvx banner " + unit + " received its ad"));
            EXPECT_THAT(log, HasSubstr("hvx: tracker imp?slot=" + unit));
        }
        // Each tap is one click: its tracker once, and the landing page once in the in-app browser,
        // from the ad's host; the second opening took the second tap.
        auto times = [&](const std::string& line) {
            return Foundation::componentsSeparatedByString(log, line).size() - 1;
        };
        EXPECT_EQ(times("hvx: tracker clk?slot=" + c.banners[0].first), 2u) << c.device;
        EXPECT_EQ(times("hvx: landing page /landing/kelmora (Referer static.harlundads.com)"), 2u)
            << c.device;
        EXPECT_TRUE(pngSize(shots + "/browser.png"));

        std::vector<std::vector<double>> pages =
            framesOf(JSONValue(readFile(shots + "/interstitial.json")), "HVXWebView");
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back(), (std::vector<double>{0, 0, c.screen[0], c.screen[1]})) << c.device;
        EXPECT_THAT(log, HasSubstr("hvx: tracker imp?slot=kelmora-demo-interstitial"));
    }
}

TEST(ShellProgramTest, TheTambletScreenPlacesTheBannerShowsAFullscreenAdAndOpensTheLinkAdsSite)
{
    struct Case {
        const char* device;
        std::vector<double> slot; // the banner's width and height
        const char* closePoint;   // the full-screen ad's close area, 10 pt from the top right
        std::vector<double> screen;
    } cases[] = {
        {"ipad", {728, 90}, "@733,35", {768, 1024}},
        {"iphone", {320, 50}, "@285,35", {320, 480}},
    };
    for (const Case& c : cases) {
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = shots + "/tamblet.txt";
        ASSERT_TRUE(Foundation::Data::fromString(
                        std::string("await Показать полноэкранную рекламу\nwait 2\nsnapshot banner\n"
                                    "tap Показать полноэкранную рекламу\nwait 3\nsnapshot fullscreen\ntap ") +
                        c.closePoint + "\nwait 2\ntap Открыть рекламную ссылку\nwait 3\nsnapshot browser\n")
                        .writeToFile(script, true));
        ShellRun run = runShell({"--home", home, "--port", "0", "--device", c.device, "--screen", "tamblet",
                                 "--script", script, "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << c.device << run.out << run.err;
        std::string log = run.out + run.err;

        std::vector<std::vector<double>> banners =
            framesOf(JSONValue(readFile(shots + "/banner.json")), "TambletBannerView");
        ASSERT_EQ(banners.size(), 1u) << c.device;
        EXPECT_EQ(std::vector<double>(banners[0].begin() + 2, banners[0].end()), c.slot) << c.device;
        EXPECT_THAT(log, HasSubstr("kelmora: tamblet banner received its ad"));
        EXPECT_THAT(log, HasSubstr("tamblet: impression banners-"));

        // The ad's screen in its own window over the whole screen.
        std::vector<std::vector<double>> windows =
            framesOf(JSONValue(readFile(shots + "/fullscreen.json")), "TambletWindow");
        ASSERT_EQ(windows.size(), 1u) << c.device;
        EXPECT_EQ(windows[0], (std::vector<double>{0, 0, c.screen[0], c.screen[1]})) << c.device;
        EXPECT_THAT(readFile(shots + "/fullscreen.json"), HasSubstr("TambletFullscreenViewController"));
        EXPECT_THAT(log, HasSubstr("tamblet: impression fullscreens-"));
        EXPECT_THAT(log, HasSubstr("tamblet: GET asset portrait-"));

        // The close area took the ad away, and the link ad's site opened in the in-app browser.
        EXPECT_THAT(readFile(shots + "/browser.json"), HasSubstr("TambletWebViewController"));
        EXPECT_THAT(readFile(shots + "/browser.json"), Not(HasSubstr("TambletFullscreenViewController")));
        EXPECT_THAT(log, HasSubstr("tamblet: click anchors-"));
        EXPECT_THAT(log, HasSubstr("tamblet: GET page anchors"));
        EXPECT_TRUE(pngSize(shots + "/browser.png"));
        // What the SDK posts as the application terminates, in a background task, left before
        // the shell did.
        EXPECT_THAT(log, HasSubstr("tamblet: analytics of app "));
    }
}

// SIGTERM and SIGINT end a run as its time does: the application terminates, and the
// store-promotion SDK's analytics, posted then in a background task, still reach the demo.
TEST(ShellProgramTest, OnASignalWhatTheApplicationSendsAsItTerminatesStillLeaves)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        StartedShell started =
            startShell({"--home", home, "--port", "0", "--screen", "tamblet", "--for", "600"});
        ASSERT_TRUE(started.process.started());
        // Once the banner is in, the SDK's session (whose events it posts) has started.
        ASSERT_TRUE(awaitOutput(started, "kelmora: tamblet banner received its ad", std::chrono::seconds(90)))
            << readFile(started.folder + "/out") << readFile(started.folder + "/err");
        ASSERT_EQ(::kill(started.process.pid(), signal), 0);
        ShellRun run = finishShell(std::move(started));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_THAT(run.err, HasSubstr("tamblet: analytics of app "));
        EXPECT_THAT(run.err, Not(HasSubstr("kelmora: ended by a signal")));
    }
}

// The demo server's data folder (its archives and keys) is made in the home's own temporary folder,
// never in the system's, and goes with the run however it ends: at its time, when a second signal
// ends it at once, and when it is killed outright, with the next run on the home.
TEST(ShellProgramTest, TheDemoServersFolderGoesWithTheRunHoweverItEnds)
{
    enum class End { AtItsTime, BySecondSignal, Killed };
    for (End end : {End::AtItsTime, End::BySecondSignal, End::Killed}) {
        SCOPED_TRACE(end == End::AtItsTime        ? "ended at its time"
                     : end == End::BySecondSignal ? "ended by a second signal"
                                                  : "killed outright");
        const std::string temporary = Testing::TestEnvironment::makeTempDir("tmp");
        const std::string home = Testing::TestEnvironment::makeTempDir("home");
        const std::string folder = home + "/tmp/demo-server";
        std::vector<std::string> environment = environmentWithout({"TMPDIR"});
        environment.push_back("TMPDIR=" + temporary);
        auto start = [&](const char* seconds) {
            return startShell({"--home", home, "--port", "0", "--for", seconds}, environment);
        };
        StartedShell started = start(end == End::AtItsTime ? "1" : "600");
        ASSERT_TRUE(started.process.started());
        ASSERT_TRUE(awaitOutput(started, "kelmora: demo server on", std::chrono::seconds(60)));
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the demo's folder is in the home";
        if (end == End::BySecondSignal) {
            // Signals of one kind merge while one is pending: SIGTERM is sent until the shell is
            // gone, so that a second one comes after the first was taken.
            do
                ASSERT_EQ(::kill(started.process.pid(), SIGTERM), 0);
            while (!started.process.waitFor(std::chrono::milliseconds(10)));
        }
        if (end == End::Killed) {
            ASSERT_EQ(::kill(started.process.pid(), SIGKILL), 0);
        }
        ShellRun run = finishShell(std::move(started));
        if (end == End::Killed) {
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << "killed, the shell could remove nothing";
            run = finishShell(start("1"));
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << run.out << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << run.out << run.err;
        if (end == End::BySecondSignal) {
            EXPECT_THAT(run.err, HasSubstr("kelmora: ended by a signal"));
        }
    }
}

// The rich-media screen places the family's banner in its slot; a tap on its offer goes through
// the kit's browser to the store; the full-screen ad covers the screen in the kit's window, and
// its "Подробнее" opens the landing page in the kit's browser.
TEST(ShellProgramTest, TheCadrelleScreenPlacesTheBannerShowsAFullScreenAdAndItsLandingPage)
{
    struct Case {
        const char* device;
        std::vector<double> slot;
        std::vector<double> screen;
    } cases[] = {
        {"ipad", {728, 90}, {768, 1024}},
        {"iphone", {320, 50}, {320, 480}},
    };
    for (const Case& c : cases) {
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = shots + "/cadrelle.txt";
        ASSERT_TRUE(Foundation::Data::fromString(
                        "await Показать полноэкранную рекламу\nawait Установить\nsnapshot banner\n"
                        "tap Установить\nwait 3\n"
                        "tap Показать полноэкранную рекламу\nwait 3\nsnapshot fullscreen\n"
                        "tap Подробнее\nwait 3\nsnapshot browser\n")
                        .writeToFile(script, true));
        ShellRun run = runShell({"--home", home, "--port", "0", "--device", c.device, "--screen", "cadrelle",
                                 "--script", script, "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << c.device << run.out << run.err;
        std::string log = run.out + run.err;

        std::vector<std::vector<double>> banners =
            framesOf(JSONValue(readFile(shots + "/banner.json")), "CadrelleAd");
        ASSERT_EQ(banners.size(), 1u) << c.device;
        EXPECT_EQ(std::vector<double>(banners[0].begin() + 2, banners[0].end()), c.slot) << c.device;
        EXPECT_THAT(readFile(shots + "/banner.json"), HasSubstr("CdAdView"));
        EXPECT_THAT(log, HasSubstr("kelmora: cadrelle banner received its ad"));
        EXPECT_THAT(log, HasSubstr("cadrelle: handshake of app kelmora-demo-"));
        EXPECT_THAT(log, HasSubstr("cadrelle: ad banner of app kelmora-demo-"));

        // The banner's offer: clicked, through the click-through to the store.
        EXPECT_THAT(log, HasSubstr("kelmora: cadrelle banner clicked"));
        EXPECT_THAT(log, HasSubstr("cadrelle: click of app kelmora-demo-"));

        // The full-screen ad in the kit's window over the whole screen.
        std::string fullscreen = readFile(shots + "/fullscreen.json");
        std::vector<std::vector<double>> ads = framesOf(JSONValue(fullscreen), "CdAdView");
        ASSERT_FALSE(ads.empty()) << c.device;
        EXPECT_EQ(ads.back(), (std::vector<double>{0, 0, c.screen[0], c.screen[1]})) << c.device;
        EXPECT_THAT(log, HasSubstr("cadrelle: ad fullscreen of app kelmora-demo-"));

        // Its landing page in the kit's browser, the full-screen ad gone with it.
        std::string browser = readFile(shots + "/browser.json");
        EXPECT_THAT(browser, HasSubstr("CdBrowserView"));
        EXPECT_THAT(log, HasSubstr("cadrelle: GET landing"));
        EXPECT_TRUE(pngSize(shots + "/browser.png"));
    }
}

// The rich-media screen on a family, with a creative chosen on the demo before the first ad: the
// script taps the creative's link, pictures it once the creative has acted, taps its close
// control, and pictures it again.
struct RichMediaRun {
    const char* device;
    std::vector<double> screen;
    std::vector<double> slot; // the banner's place with the status bar shown
    std::string shots;
    std::string log;

    static std::vector<RichMediaRun> families()
    {
        return {{"ipad", {768, 1024}, {20, 110, 728, 90}, {}, {}},
                {"iphone", {320, 480}, {0, 110, 320, 50}, {}, {}}};
    }

    void run(const std::string& creative, const std::string& closePoint)
    {
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = shots + "/" + creative + ".txt";
        // The creative acts when its link is tapped (the kit carries it out only for a touch),
        // once its page is ready, a moment after the banner's ad came.
        EXPECT_TRUE(Foundation::Data::fromString("wait 8\ntap Смотреть\nwait 3\nsnapshot " + creative +
                                                 "\ntap " + closePoint + "\nwait 3\nsnapshot back\n")
                        .writeToFile(script, true));
        ShellRun result = runShell({"--home", home, "--port", "0", "--device", device, "--screen", "cadrelle",
                                    "--demo-switch", "/_demo/cadrelle/creative=" + creative, "--script",
                                    script, "--snapshot", shots});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        log = result.out + result.err;
        EXPECT_THAT(log, HasSubstr("creative " + creative + " (OK)"));
    }

    // The delegate told `line` before the picture was taken.
    void expectToldBeforePicture(const std::string& line, const std::string& picture) const
    {
        size_t told = log.find("kelmora: cadrelle banner " + line);
        ASSERT_NE(told, std::string::npos) << log;
        EXPECT_LT(told, log.find("snapshot " + shots + "/" + picture + ".png")) << "pictured too early";
        EXPECT_TRUE(pngSize(shots + "/" + picture + ".png"));
    }
};

// The expanding creative covers the screen with its page and the kit's close button top right,
// whose tap puts the ad back in its slot. A switch the demo refuses fails the start.
TEST(ShellProgramTest, TheCadrelleScreenPicturesAnExpandedAdThatItsCloseButtonPutsBack)
{
    ShellRun refused = runShell({"--home", Testing::TestEnvironment::makeTempDir("home"), "--port", "0",
                                 "--demo-switch", "/_demo/cadrelle/creative=no-such-creative", "--for", "0"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("--demo-switch /_demo/cadrelle/creative=no-such-creative: "
                                       "/_demo/cadrelle/creative answered 400"));

    for (RichMediaRun c : RichMediaRun::families()) {
        SCOPED_TRACE(c.device);
        const std::vector<double> close{c.screen[0] - 30, 0, 30, 30};
        c.run("expand", Foundation::format("@%g,15", c.screen[0] - 15));
        c.expectToldBeforePicture("expanded", "expand");
        Foundation::Value picture = JSONValue(readFile(c.shots + "/expand.json"));
        EXPECT_THAT(framesOf(picture, "UIWebView"),
                    Contains(std::vector<double>{0, 0, c.screen[0], c.screen[1]}));
        EXPECT_THAT(framesOf(picture, "UIButton"), Contains(close));
        EXPECT_THAT(c.log, HasSubstr("kelmora: cadrelle banner closed"));
        Foundation::Value back = JSONValue(readFile(c.shots + "/back.json"));
        EXPECT_THAT(framesOf(back, "CdAdView"), ElementsAre(c.slot));
        EXPECT_THAT(framesOf(back, "UIButton"), Not(Contains(close)));
    }
}

// The resizing creative grows to 320x100 from its slot's top left corner, over the screen, with
// its close region top right, whose tap puts it back.
TEST(ShellProgramTest, TheCadrelleScreenPicturesAResizedAdThatItsCloseRegionPutsBack)
{
    for (RichMediaRun c : RichMediaRun::families()) {
        SCOPED_TRACE(c.device);
        double x = c.slot[0], y = c.slot[1];
        const std::vector<double> region{x + 270, y, 50, 50};
        c.run("resize", Foundation::format("@%g,%g", x + 295, y + 25));
        c.expectToldBeforePicture("resized", "resize");
        Foundation::Value picture = JSONValue(readFile(c.shots + "/resize.json"));
        EXPECT_THAT(framesOf(picture, "CdAdView"), ElementsAre(std::vector<double>{x, y, 320, 100}));
        EXPECT_THAT(framesOf(picture, "UIButton"), Contains(region));
        Foundation::Value back = JSONValue(readFile(c.shots + "/back.json"));
        EXPECT_THAT(framesOf(back, "CdAdView"), ElementsAre(c.slot));
        EXPECT_THAT(framesOf(back, "UIButton"), Not(Contains(region)));
    }
}

// A resized ad is seen whole on both families: it paints its bottom corner as its top one,
// where the tablet's slot ends 90 points down.
void expectResizedAdPaintedWhole(const std::string& creative, double width, double height)
{
    for (RichMediaRun c : RichMediaRun::families()) {
        SCOPED_TRACE(c.device);
        double x = c.slot[0], y = c.slot[1];
        // The tap lands on the screen's background, beside the ad.
        c.run(creative, Foundation::format("@%g,%g", c.screen[0] - 2, c.screen[1] - 2));
        c.expectToldBeforePicture("resized", creative);
        EXPECT_THAT(framesOf(JSONValue(readFile(c.shots + "/" + creative + ".json")), "CdAdView"),
                    ElementsAre(std::vector<double>{x, y, width, height}));
        auto picture = CoreGraphics::Image::fromPNGData(
            Foundation::Data::contentsOfFile(c.shots + "/" + creative + ".png").value_or(Foundation::Data()));
        ASSERT_TRUE(picture);
        const double scale = picture->width() / c.screen[0];
        auto at = [&](double px, double py) { return picture->pixel(int(px * scale), int(py * scale)); };
        const auto top = at(x + width - 3, y + 3);
        EXPECT_EQ(at(x + width - 3, y + height - 3), top) << "the bottom corner";
        EXPECT_NE(at(c.screen[0] - 3, c.screen[1] - 3), top) << "the ad's colour is not the screen's";
    }
}

TEST(ShellProgramTest, TheCadrelleScreenPaintsAnAdResizedByMraidWhole)
{
    expectResizedAdPaintedWhole("resize", 320, 100);
}

TEST(ShellProgramTest, TheCadrelleScreenPaintsAnAdResizedByOrmmaWhole)
{
    expectResizedAdPaintedWhole("ormma-resize", 300, 250);
}

// A test screen loads only the ads it shows: the family's shell beneath it places none, so the
// demo's peers hear each banner of the screen once (its ad, its picture, its impression) and
// nothing of a screen without ads. The shell's output is read once the screen's banners (or, for
// a screen without ads, the settings document) have come and a moment more has passed.
TEST(ShellProgramTest, ATestScreenLoadsOnlyTheAdsItShows)
{
    struct Case {
        const char* device;
        const char* screen;
        std::vector<std::string> once; // what a peer logs once, awaited
        std::vector<std::string> never;
    } cases[] = {
        {"ipad",
         "hvx",
         {"hvx: GET ad for slot \"a14e0c92f5b3d763\"", "hvx: tracker imp?slot=a14e0c92f5b3d763",
          "hvx: GET ad for slot \"a14e0c92f5b3d762\"", "hvx: tracker imp?slot=a14e0c92f5b3d762"},
         {"tamblet: fetch", "cadrelle: ad banner", "Update to"}},
        {"iphone",
         "tamblet",
         {"tamblet: fetch banners", "tamblet: GET asset banner", "tamblet: impression banners-"},
         {"hvx: GET ad", "cadrelle: ad banner", "Update to"}},
        {"ipad",
         "grid",
         {"demo: GET /data/init.json"},
         {"hvx: GET ad", "tamblet: fetch", "cadrelle: ad banner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.screen);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        StartedShell shell = startShell(
            {"--home", home, "--port", "0", "--device", c.device, "--screen", c.screen, "--for", "120"});
        ASSERT_TRUE(shell.process.started());
        bool came = true;
        for (const std::string& line : c.once)
            came = came && awaitOutput(shell, line, std::chrono::seconds(60), true);
        // Whatever would come twice has come by now: the shell's own placement acts on the
        // settings document at once, before the screen's banners load.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ::kill(shell.process.pid(), SIGTERM);
        ShellRun run = finishShell(std::move(shell));
        ASSERT_TRUE(came) << run.out << run.err;
        std::string log = run.out + run.err;
        auto times = [&](const std::string& line) {
            return Foundation::componentsSeparatedByString(log, line).size() - 1;
        };
        for (const std::string& line : c.once)
            EXPECT_EQ(times(line), 1u) << line;
        for (const std::string& line : c.never)
            EXPECT_EQ(times(line), 0u) << line;
    }
}

// The banners' units are the ones the settings document names, whichever server sends it; the
// banners then say, naming their units, whether their ads came (the banner SDK's servers here
// are not this server).
TEST(ShellProgramTest, TheHvxScreensBannersTakeTheirUnitsFromTheSettingsDocument)
{
    Testing::HttpServer server;
    server.on("GET", "/data/init.json", [](const Testing::HttpRequest&, Testing::HttpResponse& answer) {
        answer.setBody(
            R"({"ipad_network": "pexora", "pexora_728_id": "unit-728", "pexora_468_id": "unit-468"})",
            "application/json");
    });
    ASSERT_TRUE(server.start());
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    StartedShell shell = startShell(
        {"--home", home, "--server", server.origin(), "--device", "ipad", "--screen", "hvx", "--for", "60"});
    ASSERT_TRUE(shell.process.started());
    bool named = awaitOutput(shell, "kelmora: hvx banner unit-728 ") &&
                 awaitOutput(shell, "kelmora: hvx banner unit-468 ");
    ::kill(shell.process.pid(), SIGTERM);
    ShellRun run = finishShell(std::move(shell));
    EXPECT_TRUE(named) << run.out << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("kelmora: hvx banner a14e0c92f5b3d76")))
        << "no unit of the demo's own";
}

// The vendor ad SDK's screen asks the demo for its bottom banner at once and for each button's
// space when it is tapped, with the application's analytics key; what the SDK then shows of each
// is pictured. The inline ads come first and one full-screen ad last on each family, since a
// full-screen ad covers the buttons.
TEST(ShellProgramTest, TheZorvelAdsScreenAsksTheDemoForTheBannerAndEachButtonsSpace)
{
    struct Case {
        const char* device;
        std::vector<std::pair<std::string, std::string>> buttons; // title, space
    } cases[] = {
        {"ipad",
         {{"Раскрывающаяся реклама", "Expandable"},
          {"Реклама сети Pexora", "Pexora"},
          {"Полноэкранная реклама", "Takeover"}}},
        {"iphone", {{"Раскрывающаяся реклама", "Expandable"}, {"Видеореклама", "Video"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        std::string script = "wait 3\nsnapshot banner\n";
        for (const auto& [button, space] : c.buttons)
            script += "tap " + button + "\nwait 2\nsnapshot " + space + "\n";
        ASSERT_TRUE(Foundation::Data::fromString(script).writeToFile(shots + "/zorvelads.txt", true));
        ShellRun run = runShell({"--home", home, "--port", "0", "--device", c.device, "--screen", "zorvelads",
                                 "--script", shots + "/zorvelads.txt", "--snapshot", shots});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        std::string log = run.out + run.err;
        EXPECT_THAT(readFile(shots + "/banner.json"), HasSubstr("ZorvelAdsTestScreen"));
        EXPECT_THAT(log, HasSubstr("kelmora: zorvelads Banner asked for"));
        EXPECT_THAT(log, HasSubstr("zorvelads: ads for Banner (key "));
        for (const auto& [button, space] : c.buttons) {
            EXPECT_THAT(log, HasSubstr("kelmora: zorvelads " + space + " asked for"));
            EXPECT_THAT(log, HasSubstr("zorvelads: ads for " + space + " (key "));
            EXPECT_TRUE(pngSize(shots + "/" + space + ".png")) << space;
        }
        // Neither a wrong argument (101) nor an unreachable network (102) on the way.
        EXPECT_THAT(log, Not(HasSubstr("failed to receive an ad: 101")));
        EXPECT_THAT(log, Not(HasSubstr("failed to receive an ad: 102")));
    }
}

// With --ad-server the SDK asks that server for its ads, and the demo's ad server hears nothing.
TEST(ShellProgramTest, TheZorvelAdsScreenAsksTheAdServerItIsGiven)
{
    Testing::HttpServer server;
    std::atomic<int> asked{0};
    server.on("POST", "/v5/getAds.do",
              [&](const Testing::HttpRequest& request, Testing::HttpResponse& answer) {
                  if (request.header("content-type") == "avro/binary")
                      ++asked;
                  answer.status = 500;
              });
    ASSERT_TRUE(server.start());
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    ShellRun run = runShell({"--home", home, "--port", "0", "--device", "iphone", "--screen", "zorvelads",
                             "--ad-server", server.origin() + "/", "--for", "4"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_GE(asked.load(), 1) << run.out << run.err;
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("zorvelads: ads for")));
}

// Every test screen takes the family's place beneath the launch splash, which then leaves it
// alone in the window. The splash leaves 2.9 s after the launch by the clock, so on a loaded
// machine a launch can outlast it: such a screen is launched again, and one still launched too
// late shows only that nothing is left above it. The run is skipped if no launch was in time.
TEST(ShellProgramTest, EveryTestScreenShowsUnderTheSplashAndAloneAfterIt)
{
    std::vector<std::string> late;
    for (const TestScreen& screen : TestScreen::all()) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(screen.name);
            std::string home = Testing::TestEnvironment::makeTempDir("home");
            std::string shots = Testing::TestEnvironment::makeTempDir("shots");
            std::string script = shots + "/splash.txt";
            // The splash is in the window for 2.9 s after the launch; the script starts once the
            // launch has settled.
            ASSERT_TRUE(Foundation::Data::fromString("snapshot splash\nwait 3.5\nsnapshot after\n")
                            .writeToFile(script, true));
            ShellRun run = runShell({"--home", home, "--port", "0", "--screen", screen.name, "--script",
                                     script, "--snapshot", shots});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            // The controllers of the application window's views, back to front.
            auto roots = [&](const std::string& shot) {
                std::vector<std::string> classes;
                Foundation::Value dump = JSONValue(readFile(shots + "/" + shot + ".json"));
                for (const auto& window : dump["windows"].array())
                    if (window["class"].string() == "UIWindow")
                        for (const auto& view : window["subviews"].array())
                            classes.push_back(view["controller"]["class"].string());
                return classes;
            };
            std::vector<std::string> after = roots("after");
            ASSERT_EQ(after.size(), 1u);
            EXPECT_NE(after.front(), "SplashViewController");
            std::vector<std::string> splash = roots("splash");
            if (splash == after && attempt < 2)
                continue;
            if (splash == after)
                late.push_back(screen.name);
            else
                EXPECT_EQ(splash, (std::vector<std::string>{after.front(), "SplashViewController"}));
            break;
        }
    }
    if (late.size() == TestScreen::all().size())
        GTEST_SKIP() << "every launch outlasted the splash on this machine";
}

TEST(ShellProgramTest, AScriptThatExpectsAnAbsentTextFailsNamingTheLine)
{
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    std::string folder = Testing::TestEnvironment::makeTempDir("script");
    std::string script = folder + "/walk.txt";
    ASSERT_TRUE(Foundation::Data::fromString("# the black window\nwait 0.1\nsnapshot first\n\n"
                                             "expect Новые серии\nsnapshot never\n")
                    .writeToFile(script, true));
    ShellRun run = runShell({"--home", home, "--port", "0", "--script", script, "--snapshot", folder});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.lastErrorLine(),
              "kelmora: " + script + ":5: expect Новые серии: no visible view shows \"Новые серии\"");
    EXPECT_TRUE(pngSize(folder + "/first.png"));
    EXPECT_FALSE(pngSize(folder + "/never.png")) << "the run stops at the failed line";
    EXPECT_TRUE(pngSize(folder + "/final.png")) << "the end's snapshot is still taken";

    // A wrong line stops the shell before the launch.
    ASSERT_TRUE(Foundation::Data::fromString("wait 1\nrotate sideways\n").writeToFile(script, true));
    ShellRun wrong = runShell({"--home", home, "--script", script});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_THAT(wrong.err, HasSubstr("kelmora: " + script + ":2: rotate takes portrait"));
    EXPECT_THAT(wrong.out, Not(HasSubstr("demo server")));
}

// A script given as a pipe is read once, as a file is: its snapshot is taken, and an action
// that fails fails the run.
TEST(ShellProgramTest, AScriptFromAPipeRunsAsFromAFile)
{
    struct Case {
        const char* line;
        int status;
        std::string lastLine; // of the error output, when the run fails
    };
    const Case cases[] = {
        {"snapshot piped", 0, ""},
        {"tap Нет такого", 1,
         "kelmora: /dev/stdin:1: tap Нет такого: no visible view is labelled or shows \"Нет такого\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string home = Testing::TestEnvironment::makeTempDir("home");
        const std::string shots = Testing::TestEnvironment::makeTempDir("shots");
        // sh writes the line into the pipe that is the shell's standard input.
        ShellRun run = finishShell(
            startShell({"--home", home, "--port", "0", "--script", "/dev/stdin", "--snapshot", shots},
                       environmentWithout({}, {"KELMORA_LINE=" + std::string(c.line)}), {}, false,
                       {"/bin/sh", "-c", "printf '%s\\n' \"$KELMORA_LINE\" | exec \"$0\" \"$@\""}));
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        if (c.status == 0)
            EXPECT_TRUE(pngSize(shots + "/piped.png")) << run.out;
        else
            EXPECT_EQ(run.lastErrorLine(), c.lastLine);
    }
}

// --for counts from the launch, a script's actions included: the run lasts as long as it says,
// or until the script's end when that comes later, never the two one after the other.
TEST(ShellProgramTest, ForCountsFromTheLaunchWhenAScriptRunsToo)
{
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    const std::string shots = Testing::TestEnvironment::makeTempDir("shots");
    const std::string script = Testing::TestEnvironment::makeTempDir("script") + "/wait.txt";
    ASSERT_TRUE(
        Foundation::Data::fromString("snapshot begun\nwait 15\nsnapshot waited\n").writeToFile(script, true));
    StartedShell started =
        startShell({"--home", home, "--port", "0", "--script", script, "--for", "15", "--snapshot", shots});
    ASSERT_TRUE(awaitOutput(started, "begun.png", std::chrono::seconds(120)));
    const auto begun = std::chrono::steady_clock::now();
    ShellRun run = finishShell(std::move(started));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(pngSize(shots + "/waited.png")) << "the script ran to its end";
    // Counted after the script, the run would last 30 s from its first picture at the least;
    // counted from the launch it lasts the script's 15, then ends: the last picture and the
    // termination took up to 6 s on a busy machine, so the bound leaves them 9 s and stays 6 s
    // short of the 30.
    EXPECT_LT(seconds, 24) << run.out;
}

// An X server of its own on a free display, for as long as it lives; not running when Xvfb is
// missing or does not start.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd",   "3",         "-screen",
                                              "0",    "1024x1100x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (m_pid && ::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (m_pid) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server is not running.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

TEST(ShellProgramTest, TheWindowOpensDrawsAndClosesUnderAnXServer)
{
    VirtualDisplay display;
    if (display.display().empty())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    std::string home = Testing::TestEnvironment::makeTempDir("home");
    // No session bus named, as on a build machine: the window's start must not fork the shell
    // to launch one (a child forked from its many threads can hang for good). The sanitizers'
    // symbolizer is a process too, so they name no functions here: leaks are still found, and
    // still suppressed by library name.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> environment =
        environmentWithout({"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS"},
                           {"DISPLAY=" + display.display(),
                            "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":symbolize=0"});
    ShellRun run = finishShell(
        startShell({"--home", home, "--port", "0", "--window", "--for", "1"}, environment, {}, true));
    EXPECT_NE(run.signal, SIGSYS) << "the shell started a process";
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("kelmora: window 768x1024\n"));
    EXPECT_THAT(run.out, HasSubstr("kelmora: window ended after "));
    EXPECT_THAT(run.out, Not(HasSubstr("after 0 frames")));
}

// ":N" of a display no X server listens on: neither its socket file nor the abstract socket
// of that name answers.
std::string displayLeadingNowhere()
{
    for (int number = 917; number < 1017; ++number) {
        std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        if (::access(path.c_str(), F_OK) == 0)
            continue;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name: a zero byte, then the path.
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address),
                                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
        ::close(fd);
        if (!answers)
            return ":" + std::to_string(number);
    }
    return {};
}

// Without a display, or with one that leads nowhere, the window cannot open: the shell says so
// at once in one line, before it starts anything (no demo server, no launch), rather than
// running on without a window (or with one nobody sees).
TEST(ShellProgramTest, TheWindowWithoutADisplayIsRefusedAtOnce)
{
    const std::string nowhere = displayLeadingNowhere();
    ASSERT_FALSE(nowhere.empty()) << "every display number tried has an X server";
    struct Case {
        std::vector<std::string> added; // to the environment without any display
        std::string line;               // how the one line of the error output begins
    };
    // A Wayland display whose compositor is not there: no runtime folder is named, or no socket
    // is in the one named. Its client library must not say so in a line of its own.
    const std::string runtime = Testing::TestEnvironment::makeTempDir("runtime");
    const Case cases[] = {
        {{}, "kelmora: --window needs a desktop display, and neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{"DISPLAY=" + nowhere},
         "kelmora: --window cannot show a window: no desktop answers at DISPLAY=" + nowhere + " ("},
        {{"WAYLAND_DISPLAY=wayland-nowhere"},
         "kelmora: --window cannot show a window: no desktop answers at WAYLAND_DISPLAY=wayland-nowhere ("},
        {{"WAYLAND_DISPLAY=wayland-nowhere", "XDG_RUNTIME_DIR=" + runtime},
         "kelmora: --window cannot show a window: no desktop answers at WAYLAND_DISPLAY=wayland-nowhere (no "
         "Wayland socket at " +
             runtime + "/wayland-nowhere)"},
    };
    for (const Case& c : cases) {
        std::string home = Testing::TestEnvironment::makeTempDir("home");
        ShellRun run = runShell({"--home", home, "--port", "0", "--window", "--for", "30"},
                                environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                    "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"},
                                                   c.added));
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_THAT(run.out, Not(HasSubstr("demo server")));
        EXPECT_THAT(run.out, Not(HasSubstr("kelmora: window")));
    }
}

// A Unix socket that takes connections and never speaks, at a path, for as long as it lives.
class SilentUnixListener {
public:
    explicit SilentUnixListener(std::string path) : m_path(std::move(path))
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_path.size() < sizeof address.sun_path)
            std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
        m_listening = m_fd >= 0 && m_path.size() < sizeof address.sun_path &&
                      ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 8) == 0;
    }
    ~SilentUnixListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    SilentUnixListener(const SilentUnixListener&) = delete;
    SilentUnixListener& operator=(const SilentUnixListener&) = delete;
    bool listening() const { return m_listening; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_listening = false;
};

// A display that takes the connection and never speaks (X11 over TCP, where display N is port
// 6000 + N; Wayland's socket) holds the shell no longer than the time limit of the display's
// answer: then it refuses --window in its one line, before anything starts.
TEST(ShellProgramTest, TheWindowOnADisplayThatNeverAnswersIsRefusedAfterItsTimeLimit)
{
    std::optional<PortHolder> x11;
    int number = 0;
    for (number = 77; number < 120; ++number) {
        x11.emplace(uint16_t(6000 + number));
        if (x11->listening())
            break;
    }
    ASSERT_TRUE(x11 && x11->listening()) << "no port from 6077 to 6119 is free";
    const std::string runtime = Testing::TestEnvironment::makeTempDir("runtime");
    SilentUnixListener wayland(runtime + "/wayland-silent");
    ASSERT_TRUE(wayland.listening());
    const std::string display = "127.0.0.1:" + std::to_string(number);
    struct Case {
        std::vector<std::string> added;
        std::string named;
    };
    const Case cases[] = {
        {{"DISPLAY=" + display}, "DISPLAY=" + display},
        {{"WAYLAND_DISPLAY=wayland-silent", "XDG_RUNTIME_DIR=" + runtime}, "WAYLAND_DISPLAY=wayland-silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        ShellRun run =
            finishShell(startShell({"--home", Testing::TestEnvironment::makeTempDir("home"), "--port", "0",
                                    "--window", "--for", "30"},
                                   environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                       "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"},
                                                      c.added)),
                        std::chrono::seconds(60));
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_EQ(run.err, "kelmora: --window cannot show a window: no desktop answers at " + c.named +
                               " (it did not answer within 5 s); run without --window for a headless run "
                               "(with --snapshot for pictures)\n");
        EXPECT_THAT(run.out, Not(HasSubstr("demo server")));
    }
}

// ---------------------------------------------------------------------------------------
// The home, the alerts, a second shell, the paths and the splash

TEST(ShellProgramTest, ABrokenHomeIsRefusedNamingItAndTheCause)
{
    const std::string root = Testing::TestEnvironment::makeTempDir("homes");
    const std::string file = root + "/file";
    ASSERT_TRUE(Foundation::Data::fromString("not a folder").writeToFile(file, true));
    std::filesystem::create_directories(root + "/library-file");
    ASSERT_TRUE(Foundation::Data::fromString("").writeToFile(root + "/library-file/Library", true));
    struct Case {
        std::string home;
        std::string cause;
    };
    const Case cases[] = {
        {file, "it is a file, not a folder"},
        {file + "/home", "cannot make it (Not a directory)"},
        {root + "/library-file", "Library is a file, not a folder"},
    };
    for (const Case& c : cases) {
        ShellRun run = runShell({"--home", c.home, "--port", "0", "--for", "1"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(run.lastErrorLine(), "kelmora: the app home " + c.home + " cannot be used: " + c.cause);
        EXPECT_THAT(run.out, Not(HasSubstr("demo server"))) << "nothing is launched";
    }

    // A folder that cannot be written in; no permission stops root, so the shell then runs as
    // nobody.
    std::string outer = "/tmp/kelmora-readonly-XXXXXX";
    ASSERT_TRUE(::mkdtemp(outer.data()));
    ::chmod(outer.c_str(), 0755);
    const std::string home = outer + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0555), 0);
    ::chmod(home.c_str(), 0555);
    std::optional<uid_t> user;
    if (::geteuid() == 0)
        user = 65534;
    ShellRun readOnly = finishShell(startShell({"--home", home, "--port", "0", "--for", "1"}, {}, user));
    EXPECT_EQ(readOnly.status, 1) << readOnly.out << readOnly.err;
    EXPECT_EQ(readOnly.lastErrorLine(),
              "kelmora: the app home " + home + " cannot be used: cannot write in it (Permission denied)");
    std::filesystem::remove_all(outer);
}

TEST(ShellProgramTest, AHeadlessRunWritesEveryAlertItShows)
{
    // A home whose rating prompt is due at the next launch: an alert that no family shows.
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    auto info = Foundation::PropertyList::fromFile(std::string(KELMORA_BUNDLE_DIR) + "/Info.plist");
    ASSERT_TRUE(info);
    const std::string preferences = home + "/Library/Preferences";
    std::filesystem::create_directories(preferences);
    auto prompt = Foundation::PropertyList::toData(
        Foundation::Dictionary{{RatingPrompt::UseCountKey, RatingPrompt::UsesUntilPrompt - 1}});
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->writeToFile(
        preferences + "/" + (*info)["CFBundleIdentifier"].stringValue() + ".plist", true));

    // The server cannot be reached, which the screen does not say; the alert it shows is written.
    const std::string server = "http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort());
    ShellRun run = runShell({"--home", home, "--server", server, "--for", "3"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string line =
        "kelmora: alert " + std::string(RatingPrompt::AlertTitle) + ": " + RatingPrompt::AlertMessage + "\n";
    EXPECT_THAT(run.out, HasSubstr(line));
    EXPECT_EQ(run.out.find("kelmora: alert"), run.out.rfind("kelmora: alert")) << "once";
}

// A plain run whose server cannot be reached runs on what its home holds, as the application
// does, and the shell says so once, naming the server and why.
TEST(ShellProgramTest, ARunWhoseServerCannotBeReachedSaysSoOnce)
{
    const std::string server = "http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort());
    ShellRun run =
        runShell({"--home", Testing::TestEnvironment::makeTempDir("home"), "--server", server, "--for", "0"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string line = "kelmora: the server " + server + " cannot be reached: ";
    ASSERT_THAT(run.err, HasSubstr(line));
    EXPECT_EQ(run.err.find(line), run.err.rfind(line)) << "once";
    const std::string said = run.err.substr(run.err.find(line));
    EXPECT_THAT(said.substr(0, said.find('\n')), HasSubstr("(asked " + server + "/data/init.json)"));
}

// A server that takes the connection and never answers holds nothing up: the application
// launches at once (its first line comes before the shell's word that the server cannot be
// reached, which takes the question's whole time limit), and that word still comes, once, in a
// run shorter than the question.
TEST(ShellProgramTest, AServerThatNeverAnswersDoesNotHoldTheLaunchUp)
{
    PortHolder silent(Testing::HttpServer::closedPort());
    ASSERT_TRUE(silent.listening()) << silent.error();
    const std::string server = "http://127.0.0.1:" + std::to_string(silent.port());
    ShellRun run =
        runShell({"--home", Testing::TestEnvironment::makeTempDir("home"), "--server", server, "--for", "1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string line = "kelmora: the server " + server + " cannot be reached: ";
    const size_t said = run.err.find(line);
    ASSERT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(said, run.err.rfind(line)) << "once";
    const size_t launched = run.err.find("This is clean install");
    ASSERT_NE(launched, std::string::npos) << run.err;
    EXPECT_LT(launched, said) << "the launch waited for the server's answer";
}

// An address's user part (user:password@) is used, and never printed: not in the shell's lines,
// not in the application's.
TEST(ShellProgramTest, TheUserPartOfTheServersAddressIsNeverPrinted)
{
    const std::string port = std::to_string(Testing::HttpServer::closedPort());
    for (const char* job : {"--until-catalogue", "--tour"}) {
        ShellRun run = runShell({"--home", Testing::TestEnvironment::makeTempDir("home"), "--server",
                                 "http://kelmora-user:Secret-Word@127.0.0.1:" + port, job, "--for", "60"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_THAT(run.err,
                    HasSubstr("kelmora: the server http://127.0.0.1:" + port + " cannot be reached"));
        EXPECT_THAT(run.lastErrorLine(), HasSubstr("http://127.0.0.1:" + port + "/data/init.json"));
        for (const std::string& output : {run.out, run.err}) {
            EXPECT_THAT(output, Not(HasSubstr("Secret-Word")));
            EXPECT_THAT(output, Not(HasSubstr("kelmora-user")));
        }
    }
}

TEST(ShellProgramTest, ASecondShellOnTheSameHomeIsRefusedNamingTheFirst)
{
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    // The first shell is killed, so the folder its demo server made is the test's to remove.
    const std::string firstTemporary = Testing::TestEnvironment::makeTempDir("first-tmp");
    StartedShell first = startShell({"--home", home, "--port", "0", "--for", "60"},
                                    environmentWithout({"TMPDIR"}, {"TMPDIR=" + firstTemporary}));
    ASSERT_TRUE(first.process.started());
    // Running once its demo server is up.
    ASSERT_TRUE(awaitOutput(first, "kelmora: demo server on"))
        << "the first shell did not start within a minute";

    ShellRun second = runShell({"--home", home, "--port", "0", "--for", "0"});
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    EXPECT_EQ(second.lastErrorLine(), "kelmora: the app home " + home +
                                          " is in use by another kelmora (process " +
                                          std::to_string(first.process.pid()) +
                                          "): end that one first, or choose another home with --home DIR");
    EXPECT_THAT(second.out, Not(HasSubstr("demo server")));

    // The lock of a process that died blocks nobody, though its file stays.
    ::kill(first.process.pid(), SIGKILL);
    finishShell(std::move(first));
    std::filesystem::remove_all(firstTemporary);
    ShellRun third = runShell({"--home", home, "--port", "0", "--for", "0"});
    EXPECT_EQ(third.status, 0) << third.out << third.err;
}

// One integer a query on the SQLite file answers, read from a copy of that file alone (no
// journal beside it): what a copy of the store holds. -1 when it cannot be asked.
int64_t countInStoreFileAlone(const std::string& store, const std::string& sql)
{
    const std::string copy = Testing::TestEnvironment::makeTempDir("copy") + "/Storage.sqlite";
    std::error_code error;
    if (!std::filesystem::copy_file(store, copy, error))
        return -1;
    return StoreTesting::rawInteger(copy, sql);
}

// 20 KB of bytes that are no SQLite file nor property list.
std::string noise()
{
    std::string bytes(20000, '\0');
    uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}

// At a clean end the store is closed: its journal is folded in, so the file alone holds what the
// run stored. A store that cannot be opened at the next launch is moved aside and a new one
// started, which the shell says once; the application forgets the old catalogue's date with it,
// so the update fetches the whole catalogue again (never "Update not needed" over an empty
// store), and downloaded files stay as they are.
TEST(ShellProgramTest, AStoreThatCannotBeOpenedIsSaidAndTheWholeCatalogueFetchedAgain)
{
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    ShellRun first = runShell({"--home", home, "--port", "0", "--until-catalogue"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string folder = home + "/Library/Application Support/Kelmora";
    const std::string store = folder + "/Storage.sqlite";
    EXPECT_FALSE(std::filesystem::exists(store + "-wal")) << "the journal is folded in at the end";
    const int64_t episodes = countInStoreFileAlone(store, "SELECT COUNT(*) FROM Episode");
    EXPECT_GT(episodes, 0) << "the file alone holds the season the job stored";
    const int64_t shows = countInStoreFileAlone(store, "SELECT COUNT(*) FROM Artwork");

    // A downloaded file, as a download leaves it; the store damaged, its journal gone.
    const std::string downloaded = home + "/Library/Artworks/" + DownloadModel::downloadedFileName(1, 7);
    std::filesystem::create_directories(home + "/Library/Artworks");
    ASSERT_TRUE(Foundation::Data::fromString("a movie").writeToFile(downloaded, true));
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(store + suffix);
    ASSERT_TRUE(Foundation::Data::fromString(noise()).writeToFile(store, true));

    ShellRun second = runShell({"--home", home, "--until-catalogue"});
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    const std::string said = "kelmora: the store " + store +
                             " could not be used (the file is not a store in the expected format): it was "
                             "moved aside to " +
                             folder + "/Storage.broken-";
    ASSERT_THAT(second.err, HasSubstr(said));
    EXPECT_EQ(second.err.find(said), second.err.rfind(said)) << "once";
    // Nothing of the user's marks can be read from noise, which is said, the file no mark points at too.
    EXPECT_THAT(second.err,
                HasSubstr("the next catalogue update fetches the whole catalogue again; the user's "
                          "marks in it: none could be read; not read: "));
    EXPECT_THAT(second.err,
                HasSubstr("; not read: which voice-over each of the 1 downloaded file on the device "
                          "belongs to (the files are kept as they are)"));
    EXPECT_THAT(second.err, Not(HasSubstr("Update not needed")));
    EXPECT_THAT(second.err, HasSubstr("GET /data/data_ru.zip 200"));
    EXPECT_EQ(countInStoreFileAlone(store, "SELECT COUNT(*) FROM Artwork"), shows);
    EXPECT_EQ(Foundation::Data::contentsOfFile(downloaded), Foundation::Data::fromString("a movie"));
    size_t broken = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("Storage.broken-")) {
            ++broken;
            EXPECT_EQ(Foundation::Data::contentsOfFile(entry.path().string()),
                      Foundation::Data::fromString(noise()));
        }
    EXPECT_EQ(broken, 1u);
}

// A store damaged where SQLite sees nothing wrong (an empty file where it was, a table dropped,
// every show gone under the catalogue's date) is said in the one line, moved aside, and the
// next update brings the whole catalogue back, on every later run too. A row each: each runs the
// shell three times.
struct DamageUnseenRow {
    const char* name;
    const char* sql; // run on the store; none: the file is emptied
    const char* reason;
    const char* marksKept = nullptr; // what the line says of the user's marks, and the favourites kept
    int64_t favourites = 0;
};

class DamageUnseenTest : public testing::TestWithParam<DamageUnseenRow> {};

TEST_P(DamageUnseenTest, IsSaidAndTheWholeCatalogueFetchedAgain)
{
    const DamageUnseenRow& row = GetParam();
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    ShellRun whole = runShell({"--home", home, "--port", "0", "--until-catalogue"});
    ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
    const std::string folder = home + "/Library/Application Support/Kelmora";
    const std::string store = folder + "/Storage.sqlite";
    const int64_t shows = countInStoreFileAlone(store, "SELECT COUNT(*) FROM Artwork");
    ASSERT_GT(shows, 0);

    if (row.sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, row.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    } else {
        ASSERT_TRUE(Foundation::Data::fromString("").writeToFile(store, true));
    }

    ShellRun damaged = runShell({"--home", home, "--until-catalogue"});
    EXPECT_EQ(damaged.status, 0) << damaged.out << damaged.err;
    const std::string said = "kelmora: the store " + store + " could not be used (" + row.reason;
    EXPECT_THAT(damaged.err, HasSubstr(said));
    EXPECT_EQ(damaged.err.find(said), damaged.err.rfind(said)) << "once";
    EXPECT_THAT(damaged.err, HasSubstr("it was moved aside to " + folder + "/Storage.broken-"));
    EXPECT_THAT(damaged.err, Not(HasSubstr("Update not needed")));
    EXPECT_THAT(damaged.err, HasSubstr("GET /data/data_ru.zip 200"));
    EXPECT_EQ(countInStoreFileAlone(store, "SELECT COUNT(*) FROM Artwork"), shows);
    if (row.marksKept)
        EXPECT_THAT(damaged.err, HasSubstr(row.marksKept));
    EXPECT_EQ(countInStoreFileAlone(store, "SELECT COUNT(*) FROM Artwork WHERE inFavorite = 1"),
              row.favourites);

    ShellRun later = runShell({"--home", home, "--until-catalogue"});
    EXPECT_EQ(later.status, 0) << later.out << later.err;
    EXPECT_THAT(later.err, Not(HasSubstr("kelmora: the store")));
    EXPECT_EQ(countInStoreFileAlone(store, "SELECT COUNT(*) FROM Artwork"), shows);
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        aside += entry.path().filename().string().starts_with("Storage.broken-") &&
                 entry.path().extension() == ".sqlite";
    EXPECT_EQ(aside, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    ShellProgramTest, DamageUnseenTest,
    testing::Values(DamageUnseenRow{"EmptyFile", nullptr, "the file holds no store"},
                    DamageUnseenRow{"TableDropped", "DROP TABLE Artwork",
                                    "the store lacks the table \"Artwork\" that it was written with"},
                    DamageUnseenRow{"NoShowUnderTheCataloguesDate", "DELETE FROM Artwork",
                                    "it holds no show, though the catalogue of "},
                    // Only the empty download queue's table lost: the user's favourites come back.
                    DamageUnseenRow{"QueueTableDropped",
                                    "UPDATE Artwork SET inFavorite = 1 WHERE _pk IN (SELECT _pk FROM Artwork "
                                    "ORDER BY _pk LIMIT 3); DROP TABLE Download",
                                    "the store lacks the table \"Download\" that it was written with",
                                    "the user's marks in it are kept and go back on their shows with the "
                                    "catalogue: 3 favourites; not read: the download queue: no such table: "
                                    "Download\n",
                                    3}),
    [](const testing::TestParamInfo<DamageUnseenRow>& info) { return std::string(info.param.name); });

// Preferences and the demo server's address file that cannot be read are moved aside, never
// written over, each said in one line, and the run starts from the defaults.
TEST(ShellProgramTest, UnreadablePreferencesAndDemoAddressFilesAreMovedAsideAndSaid)
{
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    auto info = Foundation::PropertyList::fromFile(std::string(KELMORA_BUNDLE_DIR) + "/Info.plist");
    ASSERT_TRUE(info);
    const std::string preferences = home + "/Library/Preferences";
    const std::string identifier = (*info)["CFBundleIdentifier"].stringValue();
    std::filesystem::create_directories(preferences);
    const Foundation::Data damaged = Foundation::Data::fromString(noise());
    ASSERT_TRUE(damaged.writeToFile(preferences + "/" + identifier + ".plist", true));
    ASSERT_TRUE(damaged.writeToFile(home + "/demo-server.plist", true));

    ShellRun run = runShell({"--home", home, "--port", "0", "--for", "1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    struct Moved {
        std::string line;   // the start of the line that says it
        std::string folder; // where the file was
        std::string prefix; // and the start of its new name
    };
    const Moved moved[] = {
        {"UserDefaults: the preferences file " + preferences + "/" + identifier +
             ".plist could not be read: moved it aside to " + preferences + "/" + identifier + ".broken-",
         preferences, identifier + ".broken-"},
        {"kelmora: " + home +
             "/demo-server.plist remembers no demo server ports that can be read: moved aside to " + home +
             "/demo-server.broken-",
         home, "demo-server.broken-"},
    };
    for (const Moved& m : moved) {
        SCOPED_TRACE(m.prefix);
        ASSERT_THAT(run.err, HasSubstr(m.line));
        EXPECT_EQ(run.err.find(m.line), run.err.rfind(m.line)) << "once";
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(m.folder))
            if (entry.path().filename().string().starts_with(m.prefix))
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(aside.front().ends_with(".plist")) << aside.front();
        EXPECT_EQ(Foundation::Data::contentsOfFile(aside.front()), damaged);
    }
    // Both written anew by the run, readable.
    EXPECT_TRUE(DemoServerAddress(home).remembered());
    auto written = Foundation::PropertyList::fromFile(preferences + "/" + identifier + ".plist");
    EXPECT_TRUE(written && written->isDictionary());
}

TEST(ShellProgramTest, ABadScriptOrSnapshotPathIsNamedBeforeTheHomeIsTouched)
{
    const std::string root = Testing::TestEnvironment::makeTempDir("paths");
    const std::string file = root + "/file";
    ASSERT_TRUE(Foundation::Data::fromString("wait 1\n").writeToFile(file, true));
    const std::string home = root + "/home";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"--script", root + "/missing.txt"},
         "kelmora: cannot read the script " + root + "/missing.txt: No such file or directory"},
        {{"--snapshot", file + "/shots"},
         "kelmora: --snapshot \"" + file + "/shots\": " + file + " is a file, not a folder"},
        {{"--script", file, "--snapshot", file},
         "kelmora: --snapshot \"" + file + "\": " + file + " is a file, not a folder"},
        // A folder no one may make there, whatever its permission bits say to a superuser (then
        // the cause, which depends on who asks).
        {{"--snapshot", "/proc/kelmora-shots"},
         "kelmora: --snapshot \"/proc/kelmora-shots\": cannot make /proc/kelmora-shots ("},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--home", home, "--port", "0", "--for", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ShellRun run = runShell(arguments);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_EQ(run.lastErrorLine().rfind(c.line, 0), 0u) << run.lastErrorLine();
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_FALSE(std::filesystem::exists(home)) << c.line;
    }
}

// The alpha of the launch splash's view in a snapshot's dump, when it is there.
std::optional<double> splashAlpha(const Foundation::Value& view)
{
    if (view["controller"]["class"].stringValue() == "SplashViewController")
        return view["alpha"].doubleValue();
    for (const Foundation::Value& subview : view["subviews"].array())
        if (auto alpha = splashAlpha(subview))
            return alpha;
    return std::nullopt;
}

TEST(ShellProgramTest, AScriptSeesNothingUnderTheLaunchSplash)
{
    const std::string home = Testing::TestEnvironment::makeTempDir("home");
    const std::string folder = Testing::TestEnvironment::makeTempDir("script");
    const std::string script = folder + "/splash.txt";
    // The shell's own tab is drawn from the start, behind the splash: seen once the splash goes.
    ASSERT_TRUE(Foundation::Data::fromString("await Сериалы\ntap Сериалы\n").writeToFile(script, true));
    ShellRun shown = runShell({"--home", home, "--port", "0", "--script", script});
    EXPECT_EQ(shown.status, 0) << shown.out << shown.err;

    ASSERT_TRUE(Foundation::Data::fromString("snapshot covered\nexpect Сериалы\n").writeToFile(script, true));
    ShellRun covered = runShell({"--home", home, "--port", "0", "--script", script, "--snapshot", folder});
    std::optional<double> splash;
    const Foundation::Value dump = JSONValue(readFile(folder + "/covered.json"));
    for (const Foundation::Value& window : dump["windows"].array())
        if (!splash)
            splash = splashAlpha(window);
    if (splash != 1.0)
        GTEST_SKIP() << "the launch outlasted the splash on this machine: " << covered.out;
    EXPECT_EQ(covered.status, 1) << covered.out << covered.err;
    EXPECT_EQ(covered.lastErrorLine(),
              "kelmora: " + script + ":2: expect Сериалы: no visible view shows \"Сериалы\"");
}

// ---------------------------------------------------------------------------------------
// The README

TEST(ShellProgramTest, TheReadmeNamesEveryFuzzingHarnessAndItsProgramsAreBuiltWithTheShell)
{
    const std::string source = Testing::TestEnvironment::sourceDir();
    const std::string readme = readFile(source + "/README.md");
    const std::string fuzzers = readFile(source + "/fuzz/CMakeLists.txt");
    ASSERT_FALSE(readme.empty());
    const std::regex harness(R"((?:^|\n)kelmora_add_fuzzer\(([a-z0-9-]+))");
    std::vector<std::string> harnesses, unnamed;
    for (std::sregex_iterator it(fuzzers.begin(), fuzzers.end(), harness), end; it != end; ++it) {
        harnesses.push_back((*it)[1].str());
        if (readme.find("`" + harnesses.back() + "`") == std::string::npos)
            unnamed.push_back(harnesses.back());
    }
    EXPECT_GT(harnesses.size(), 10u);
    EXPECT_THAT(unnamed, ::testing::IsEmpty()) << "harnesses the README does not name";

    // What the README runs from the build is built along with the shell (./run builds the shell).
    const std::string bin = std::filesystem::path(KELMORA_SHELL).parent_path().string();
    const std::regex program(R"(build/dev/bin/([a-z_-]+))");
    std::vector<std::string> unbuilt;
    for (std::sregex_iterator it(readme.begin(), readme.end(), program), end; it != end; ++it)
        if (!std::filesystem::exists(bin + "/" + (*it)[1].str()))
            unbuilt.push_back((*it)[1].str());
    EXPECT_THAT(unbuilt, ::testing::IsEmpty())
        << "programs the README runs that the shell's build leaves out";
}

} // namespace
