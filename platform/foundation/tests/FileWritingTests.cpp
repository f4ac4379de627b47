#include "platform/foundation/FileWriting.h"

#include "platform/foundation/Data.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Foundation;

namespace {

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The new bytes (a few megabytes: more than one write may take), the asked permissions and no
// temporary file left beside the target; flushed or not.
TEST(FileWriting, ReplaceFileSwapsInTheWholeContents)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("replace");
    std::string path = folder + "/target.plist";
    ASSERT_TRUE(Data::fromString("old").writeToFile(path, false));
    std::string bytes(3 << 20, 'k');
    for (bool flushed : {true, false}) {
        for (mode_t permissions : {mode_t(0600), mode_t(0644)}) {
            bytes.back() = flushed ? 'f' : 'u';
            ASSERT_TRUE(flushed ? replaceFile(path, bytes.data(), bytes.size(), permissions)
                                : replaceCacheFile(path, bytes.data(), bytes.size(), permissions));
            EXPECT_EQ(Data::contentsOfFile(path)->toString(), bytes);
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, permissions);
            EXPECT_EQ(entries(folder), std::vector<std::string>{"target.plist"});
        }
    }
}

// A failed step leaves the old contents and no temporary file.
TEST(FileWriting, ReplaceFileThatFailsLeavesTheOldContents)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("replace-fails");
    std::string path = folder + "/target";
    ASSERT_TRUE(Data::fromString("old").writeToFile(path, false));
    bool sawTemporary = false;
    EXPECT_FALSE(replaceFile(path, "new", 3, 0644, [&](const std::string& temporary) {
        sawTemporary = Data::contentsOfFile(temporary)->toString() == "new";
        ::unlink(temporary.c_str());
    }));
    EXPECT_TRUE(sawTemporary);
    EXPECT_EQ(Data::contentsOfFile(path)->toString(), "old");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"target"});
    EXPECT_FALSE(replaceFile(folder + "/missing/target", "new", 3, 0644));
}

} // namespace
