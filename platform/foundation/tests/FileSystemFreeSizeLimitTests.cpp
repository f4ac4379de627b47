// The cap on the reported free size: it lowers what the file system reports, never raises it,
// and can be lifted again.
#include "platform/foundation/FileManager.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

uint64_t reportedFreeSize(const std::string& path)
{
    auto attributes = FileManager::defaultManager().attributesOfFileSystemForPath(path);
    EXPECT_TRUE(attributes);
    return attributes ? (*attributes)[FileSystemFreeSize].unsignedLongLongValue() : 0;
}

} // namespace

TEST(FileSystemFreeSizeLimit, CapsTheReportedFreeSizeUntilLifted)
{
    const std::string folder = Testing::TestEnvironment::makeTempDir("free");
    const uint64_t real = reportedFreeSize(folder);
    ASSERT_GT(real, 4096u);

    FileManager::setFileSystemFreeSizeLimit(4096);
    EXPECT_EQ(reportedFreeSize(folder), 4096u);
    auto attributes = FileManager::defaultManager().attributesOfFileSystemForPath(folder);
    ASSERT_TRUE(attributes);
    EXPECT_GT((*attributes)[FileSystemSize].unsignedLongLongValue(), 4096u) << "only the free size is capped";

    // A cap above the real figure does not make room that is not there.
    FileManager::setFileSystemFreeSizeLimit(UINT64_MAX);
    EXPECT_LT(reportedFreeSize(folder), UINT64_MAX);

    FileManager::setFileSystemFreeSizeLimit(std::nullopt);
    EXPECT_NEAR(double(reportedFreeSize(folder)), double(real), 64.0 * 1024 * 1024);
}
