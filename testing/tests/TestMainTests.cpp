#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

// What the test main promises a test whose children crash: they work in the test's own
// temporary folder and leave no core file there or anywhere else.
TEST(TestMainTest, ACrashingChildWorksInTheTestsFolderAndLeavesNoCoreFile)
{
    const std::filesystem::path root = Testing::TestEnvironment::root();
    EXPECT_EQ(std::filesystem::current_path(), root);
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    EXPECT_EQ(core.rlim_cur, rlim_t(0));

    Testing::ChildEnd end = Testing::ChildProcess::fork([] {
                                // The kernel's own handling, which writes a core file where the
                                // process works.
                                ::signal(SIGSEGV, SIG_DFL);
                                ::raise(SIGSEGV);
                            }).finish();
    ASSERT_EQ(end.signal, SIGSEGV);
    for (const auto& entry : std::filesystem::directory_iterator(root))
        EXPECT_NE(entry.path().filename().string().rfind("core", 0), 0u) << entry.path();
}
