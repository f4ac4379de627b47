// Other processes a test starts and waits for: a program (the shell, curl), this test's own
// binary run again on the running test alone (a launch that is killed or crashes, with the
// variables that tell the test it is that launch), or a forked copy that runs a function (a
// crash the parent then looks at). A child's standard input is /dev/null; its output may go to
// files. How it ended is read as an exit status or a signal, and no child outlives its
// ChildProcess: one still running is killed and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Testing {

// How a child ended.
struct ChildEnd {
    int status = -1; // the exit status; -1 when it did not exit (a signal, or never started)
    int signal = 0;  // the signal that ended it, if one did
    bool exited() const { return status >= 0; }
};

struct ChildOptions {
    // "NAME=value" entries; this process's environment when not given.
    std::optional<std::vector<std::string>> environment{};
    // Files for standard output and error (created, or emptied); inherited when empty.
    std::string out{};
    std::string err{};
};

class ChildProcess {
public:
    // Starts the program `arguments[0]` (searched on PATH when it names no folder). started()
    // tells whether it could.
    explicit ChildProcess(const std::vector<std::string>& arguments, const ChildOptions& options = {});
    // Takes over a child this process made itself (one forked for a start posix_spawn cannot
    // make); 0 or less means none was made.
    explicit ChildProcess(pid_t pid);
    // A forked copy of this process that runs `body` and exits with 0 (unless `body` ends it
    // otherwise). Between the fork and the exit only what is safe in the child of a threaded
    // process may run, or what the test knows its own threads leave safe.
    static ChildProcess fork(const std::function<void()>& body);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Waits for the child to end, for `limit` at the most; nothing when it has not ended by then.
    std::optional<ChildEnd> waitFor(std::chrono::milliseconds limit);
    // Waits for the child to end; past `limit` it is killed (SIGKILL), and so ends by that signal.
    ChildEnd finish(std::chrono::milliseconds limit = std::chrono::seconds(100));

private:
    pid_t m_pid = 0;
    std::optional<ChildEnd> m_end;
};

// This process's environment as "NAME=value" entries, without the variables named.
std::vector<std::string> currentEnvironment(const std::vector<std::string>& without = {});

// Runs this test's binary again on the running test alone, in this process's environment with
// `variables` ("NAME=value") added and its temporary folder inside this test's (so it is removed
// with it); answers how it ended. The test looks for one of those variables first, and when
// it is set does what the child is there to do. Its standard error goes to the file `err` when
// one is named.
ChildEnd rerunThisTest(const std::vector<std::string>& variables,
                       std::chrono::milliseconds limit = std::chrono::seconds(100),
                       const std::string& err = {});

} // namespace Testing
