#include "testing/ChildProcess.h"

#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ChildProcessTest, AChildEndsByItsExitStatusOrItsSignal)
{
    struct Case {
        const char* what;
        std::function<Testing::ChildProcess()> start;
        int status;
        int signal;
    };
    const Case cases[] = {
        {"a program that succeeds", [] { return Testing::ChildProcess({"true"}); }, 0, 0},
        {"a program that fails", [] { return Testing::ChildProcess({"false"}); }, 1, 0},
        {"a program that is not there", [] { return Testing::ChildProcess({"/nonexistent/program"}); }, -1,
         0},
        {"a fork that returns", [] { return Testing::ChildProcess::fork([] {}); }, 0, 0},
        {"a fork that exits", [] { return Testing::ChildProcess::fork([] { ::_exit(7); }); }, 7, 0},
        {"a fork that crashes",
         [] {
             return Testing::ChildProcess::fork([] {
                 ::signal(SIGSEGV, SIG_DFL);
                 ::raise(SIGSEGV);
             });
         },
         -1, SIGSEGV},
    };
    for (const Case& c : cases) {
        Testing::ChildProcess child = c.start();
        Testing::ChildEnd end = child.finish(20s);
        EXPECT_EQ(end.status, c.status) << c.what;
        EXPECT_EQ(end.signal, c.signal) << c.what;
    }
}

TEST(ChildProcessTest, AProgramSeesTheEnvironmentGivenAndWritesToTheFilesNamed)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("env");
    Testing::ChildOptions options;
    options.environment = std::vector<std::string>{"ONLY=this"};
    options.out = folder + "/out";
    options.err = folder + "/err";
    Testing::ChildProcess child({"env"}, options);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(20s).status, 0);
    EXPECT_EQ(fileText(folder + "/out"), "ONLY=this\n");

    Testing::ChildProcess missing({"ls", "/nonexistent/folder"}, options);
    EXPECT_NE(missing.finish(20s).status, 0);
    EXPECT_EQ(fileText(folder + "/out"), "") << "the output file starts empty";
    EXPECT_NE(fileText(folder + "/err"), "");
}

TEST(ChildProcessTest, AChildStillRunningAtItsLimitIsKilledAndOneLeftBehindIsReaped)
{
    Testing::ChildProcess sleeper({"sleep", "30"});
    ASSERT_TRUE(sleeper.started());
    EXPECT_FALSE(sleeper.waitFor(0ms)) << "it has not ended yet";
    Testing::ChildEnd end = sleeper.finish(50ms);
    EXPECT_EQ(end.signal, SIGKILL);
    EXPECT_FALSE(end.exited());

    pid_t pid = 0;
    {
        Testing::ChildProcess left({"sleep", "30"});
        pid = left.pid();
        ASSERT_GT(pid, 0);
    }
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1) << "the child is gone, not a zombie";
    EXPECT_EQ(errno, ESRCH);
}

// The child run of this test exits with 42 when it sees the variable and works inside the
// parent's temporary folder, even where the parent's environment names another one.
TEST(ChildProcessTest, ThisTestRunAgainSeesTheVariablesAndWorksInsideThisTestsFolder)
{
    if (const char* parent = std::getenv("CHILD_PROCESS_TEST_PARENT_ROOT"))
        ::_exit(Testing::TestEnvironment::root().rfind(parent, 0) == 0 ? 42 : 1);
    ::setenv("TMPDIR", "/tmp", 1);
    Testing::ChildEnd end =
        Testing::rerunThisTest({"CHILD_PROCESS_TEST_PARENT_ROOT=" + Testing::TestEnvironment::root()});
    EXPECT_EQ(end.status, 42);
}
