#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using Foundation::Data;

TEST(ZorvelCrashReporterTest, ThereIsOneReporterAndItsFolderNamesTheIdentifierWithUnderscores)
{
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("a/b", "7");
    EXPECT_EQ(ZorvelCrashReporter::initWithApplicationIdentifier("other", "8"), reporter);
    EXPECT_EQ(ZorvelCrashReporter::sharedReporter(), reporter);
    std::filesystem::path folder(reporter->crashReportDirectory());
    EXPECT_EQ(folder.filename(), "a_b");
    EXPECT_EQ(folder.parent_path().filename(), "com.orvantis.crashreporter.data");
    EXPECT_EQ(folder.parent_path().parent_path().string(),
              Foundation::FileManager::searchPathForDirectories(Foundation::FileManager::Directory::Caches)
                  .front());
    EXPECT_EQ(reporter->crashReportPath(), folder.string() + "/live_report.zvcrash");

    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    struct stat info {};
    ASSERT_EQ(::stat(reporter->queuedCrashReportDirectory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(ZorvelCrashReporterTest, PendingReportIsHandedOverUnchangedAndStaysUntilPurged)
{
    auto reporter = ZorvelCrashReporter::sharedReporter();
    Foundation::ErrorPtr error;
    EXPECT_FALSE(reporter->hasPendingCrashReport());
    EXPECT_FALSE(reporter->loadPendingCrashReportDataAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "CrashReporterErrorDomain");
    EXPECT_EQ(error->code(), 1);
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
    EXPECT_FALSE(reporter->purgePendingCrashReport());

    ASSERT_TRUE(reporter->populateCrashReportDirectoryAndReturnError());
    const Data report = Data::fromString(std::string("zvcrash\x01\x00\xFF", 10));
    ASSERT_TRUE(report.writeToFile(reporter->crashReportPath(), true));
    EXPECT_TRUE(reporter->hasPendingCrashReport());
    EXPECT_EQ(reporter->loadPendingCrashReportDataAndReturnError(&error), report);
    EXPECT_TRUE(reporter->hasPendingCrashReport()) << "loading keeps the report";
    EXPECT_TRUE(reporter->purgePendingCrashReportAndReturnError(&error));
    EXPECT_FALSE(reporter->hasPendingCrashReport());
}

} // namespace
