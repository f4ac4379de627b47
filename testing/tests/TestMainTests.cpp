#include "platform/foundation/Data.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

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

namespace {

std::string textOf(const std::string& path)
{
    std::optional<Foundation::Data> data = Foundation::Data::contentsOfFile(path);
    return data ? data->toString() : std::string();
}

} // namespace

// A test's $TMPDIR (and so that of every program it starts) is a folder of its own, and what is
// left there when the test has ended fails it, named.
TEST(TestMainTest, WhatATestLeavesInItsTemporaryFolderFailsItNamed)
{
    if (std::getenv("TEST_MAIN_LEAVE")) {
        ASSERT_TRUE(
            std::filesystem::create_directory(std::filesystem::temp_directory_path() / "left-behind"));
        return;
    }
    const char* temporary = std::getenv("TMPDIR");
    ASSERT_TRUE(temporary);
    EXPECT_EQ(std::string(temporary), Testing::TestEnvironment::root() + "/TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(temporary));

    const std::string err = Testing::TestEnvironment::makeTempDir("leave") + "/err";
    Testing::ChildEnd end = Testing::rerunThisTest({"TEST_MAIN_LEAVE=1"}, std::chrono::seconds(60), err);
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(textOf(err).find("test main: the test left left-behind in its temporary folder "),
              std::string::npos)
        << textOf(err);
}

// A test process's folder goes once the process has ended, however it ended.
TEST(TestMainTest, TheFolderOfATestThatDiesGoesOnceItHasEnded)
{
    if (const char* record = std::getenv("TEST_MAIN_ROOT_RECORD")) {
        std::ofstream(record) << Testing::TestEnvironment::root();
        std::abort();
    }
    const std::string record = Testing::TestEnvironment::makeTempDir("die") + "/root";
    Testing::ChildEnd end =
        Testing::rerunThisTest({"TEST_MAIN_ROOT_RECORD=" + record}, std::chrono::seconds(60));
    EXPECT_EQ(end.signal, SIGABRT);
    const std::string root = textOf(record);
    ASSERT_FALSE(root.empty());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::exists(root) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(std::filesystem::exists(root)) << root;
}
