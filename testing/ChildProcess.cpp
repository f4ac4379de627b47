#include "testing/ChildProcess.h"

#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace Testing {

namespace {

std::vector<char*> pointers(std::vector<std::string>& entries)
{
    std::vector<char*> all;
    for (std::string& entry : entries)
        all.push_back(entry.data());
    all.push_back(nullptr);
    return all;
}

ChildEnd endOf(int status)
{
    ChildEnd end;
    if (WIFEXITED(status))
        end.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const ChildOptions& options)
{
    if (arguments.empty())
        return;
    std::vector<std::string> argumentCopy = arguments;
    std::vector<char*> argv = pointers(argumentCopy);
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!options.out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    if (!options.err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                       options.environment ? envp.data() : environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::ChildProcess(pid_t pid) : m_pid(pid > 0 ? pid : 0) {}

ChildProcess ChildProcess::fork(const std::function<void()>& body)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(other.m_pid), m_end(other.m_end)
{
    other.m_pid = 0;
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_end)
        finish(std::chrono::milliseconds(0));
}

std::optional<ChildEnd> ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    if (m_end || m_pid <= 0)
        return m_pid > 0 ? m_end : ChildEnd{};
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Polled rather than waited on: a child has no descriptor to wait on here, and a few
    // milliseconds are nothing beside what the children of tests do (a test that times how soon
    // a child ends allows far more).
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
        if (reaped == m_pid) {
            m_end = endOf(status);
            return m_end;
        }
        if (reaped < 0 && errno != EINTR) {
            m_end = ChildEnd{};
            return m_end;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(5));
    }
}

ChildEnd ChildProcess::finish(std::chrono::milliseconds limit)
{
    if (std::optional<ChildEnd> end = waitFor(limit))
        return *end;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_end = endOf(status);
    return *m_end;
}

std::vector<std::string> currentEnvironment(const std::vector<std::string>& without)
{
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool drop = false;
        for (const std::string& name : without)
            drop = drop || entry.rfind(name + "=", 0) == 0;
        if (!drop)
            kept.push_back(entry);
    }
    return kept;
}

ChildEnd rerunThisTest(const std::vector<std::string>& variables, std::chrono::milliseconds limit,
                       const std::string& err)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment = currentEnvironment({"TMPDIR"});
    environment.insert(environment.end(), variables.begin(), variables.end());
    environment.push_back("TMPDIR=" + TestEnvironment::makeTempDir("child"));
    ChildOptions options;
    options.environment = std::move(environment);
    options.err = err;
    return ChildProcess({exe, filter}, options).finish(limit);
}

} // namespace Testing
