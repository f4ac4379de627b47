// Folders a tool or a benchmark keeps for itself: made for their owner alone in the temporary
// folder, gone once the process that made them has exited, kept when a forked child exits.
#include "platform/foundation/TemporaryFolder.h"

#include "platform/foundation/Data.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace TemporaryFolderTests {

TEST(TemporaryFolder, ItIsItsOwnersAloneAndGoesWithWhatItHoldsWhenTheProcessExits)
{
    // The run of this test again, as a program: makes a folder, writes in it, says where it is
    // and ends.
    if (const char* record = std::getenv("KELMORA_TEMPORARY_FOLDER_RECORD")) {
        std::optional<std::string> folder = Foundation::makeTemporaryFolder("kelmora-check");
        ASSERT_TRUE(folder);
        struct stat info {};
        ASSERT_EQ(::stat(folder->c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_TRUE(std::filesystem::create_directories(*folder + "/inside"));
        ASSERT_TRUE(Foundation::Data::fromString("x").writeToFile(*folder + "/inside/file", true));
        ASSERT_TRUE(Foundation::Data::fromString(*folder).writeToFile(record, true));
        return;
    }
    std::string record = Testing::TestEnvironment::makeTempDir("record") + "/folder";
    Testing::ChildEnd end = Testing::rerunThisTest({"KELMORA_TEMPORARY_FOLDER_RECORD=" + record});
    EXPECT_EQ(end.status, 0);
    std::optional<Foundation::Data> made = Foundation::Data::contentsOfFile(record);
    ASSERT_TRUE(made);
    std::string folder = made->toString();
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("kelmora-check-", 0), 0u) << folder;
    EXPECT_EQ(folder.rfind(Testing::TestEnvironment::root(), 0), 0u) << folder << " is not in $TMPDIR";
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

// A program killed outright (a time-out's SIGKILL, a crash) runs no exit handler: its folder goes
// once it has ended all the same.
TEST(TemporaryFolder, ItGoesOnceItsProcessHasEndedHoweverItEnded)
{
    // The run of this test again: makes its folder in the folder given (not in its own test
    // folder, which goes with it whatever happens), says where it is and is killed.
    if (const char* record = std::getenv("KELMORA_TEMPORARY_FOLDER_KILLED")) {
        ::setenv("TMPDIR", (std::filesystem::path(record).parent_path()).c_str(), 1);
        std::optional<std::string> folder = Foundation::makeTemporaryFolder("kelmora-check");
        ASSERT_TRUE(folder);
        ASSERT_TRUE(Foundation::Data::fromString("x").writeToFile(*folder + "/file", true));
        ASSERT_TRUE(Foundation::Data::fromString(*folder).writeToFile(record, true));
        ::raise(SIGKILL);
    }
    std::string record = Testing::TestEnvironment::makeTempDir("killed") + "/folder";
    Testing::ChildEnd end = Testing::rerunThisTest({"KELMORA_TEMPORARY_FOLDER_KILLED=" + record});
    EXPECT_EQ(end.signal, SIGKILL);
    std::optional<Foundation::Data> made = Foundation::Data::contentsOfFile(record);
    ASSERT_TRUE(made);
    std::string folder = made->toString();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

TEST(TemporaryFolder, AForkedChildThatExitsLeavesItsParentsFolderAlone)
{
    ::setenv("TMPDIR", Testing::TestEnvironment::root().c_str(), 1);
    std::optional<std::string> folder = Foundation::makeTemporaryFolder("kelmora-check");
    ASSERT_TRUE(folder);
    Testing::ChildProcess child = Testing::ChildProcess::fork([] { std::exit(0); });
    EXPECT_EQ(child.finish(std::chrono::seconds(30)).status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(*folder)) << *folder;
}

} // namespace TemporaryFolderTests
