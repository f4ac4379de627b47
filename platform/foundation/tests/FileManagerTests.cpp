#include "platform/foundation/FileManager.h"

#include "platform/foundation/Sandbox.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Foundation;

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = Testing::TestEnvironment::makeTempDir("fm"); }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    void write(const std::string& name, std::string_view text)
    {
        ASSERT_TRUE(Data::fromString(text).writeToFile(path(name), false));
    }
    std::string read(const std::string& name) const
    {
        auto data = Data::contentsOfFile(path(name));
        return data ? data->toString() : "<missing>";
    }

    FileManager& fm = FileManager::defaultManager();
    std::string m_dir;
};

struct FailureCase {
    const char* name;
    std::function<bool(FileManager&, const std::string& dir, ErrorPtr*)> operation;
    int code;
    int posixCode;
    const char* failingPath; // relative to the folder
};

TEST_F(FileManagerTest, FailuresAnswerTheFileErrorCodeWithThePosixErrorUnderneath)
{
    write("a.txt", "A");
    write("b.txt", "B");
    ASSERT_TRUE(fm.createDirectoryAtPath(path("folder"), false));

    const FailureCase cases[] = {
        {"move onto an existing file",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.moveItemAtPath(d + "/a.txt", d + "/b.txt", e);
         },
         FileWriteFileExistsError, EEXIST, "b.txt"},
        {"move of a missing item",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.moveItemAtPath(d + "/none", d + "/c.txt", e);
         },
         FileNoSuchFileError, ENOENT, "none"},
        {"copy onto an existing file",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.copyItemAtPath(d + "/a.txt", d + "/b.txt", e);
         },
         FileWriteFileExistsError, EEXIST, "b.txt"},
        {"copy of a missing item",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.copyItemAtPath(d + "/none", d + "/c.txt", e);
         },
         FileReadNoSuchFileError, ENOENT, "none"},
        {"remove of a missing item",
         [](FileManager& m, const std::string& d, ErrorPtr* e) { return m.removeItemAtPath(d + "/none", e); },
         FileNoSuchFileError, ENOENT, "none"},
        {"attributes of a missing item",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.attributesOfItemAtPath(d + "/none", e).has_value();
         },
         FileReadNoSuchFileError, ENOENT, "none"},
        {"listing of a missing folder",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.contentsOfDirectoryAtPath(d + "/none", e).has_value();
         },
         FileReadNoSuchFileError, ENOENT, "none"},
        {"folder without its parent",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.createDirectoryAtPath(d + "/x/y", false, e);
         },
         FileNoSuchFileError, ENOENT, "x/y"},
        {"folder that exists, without intermediates",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.createDirectoryAtPath(d + "/folder", false, e);
         },
         FileWriteFileExistsError, EEXIST, "folder"},
        {"folder through a file, with intermediates",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.createDirectoryAtPath(d + "/a.txt/sub", true, e);
         },
         FileWriteFileExistsError, EEXIST, "a.txt"},
        {"modification date of a missing item",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.setAttributes({{FileModificationDate, Value(Date(1e9))}}, d + "/none", e);
         },
         FileNoSuchFileError, ENOENT, "none"},
        {"backup exclusion of a missing item",
         [](FileManager& m, const std::string& d, ErrorPtr* e) {
             return m.setExcludedFromBackup(d + "/none", true, e);
         },
         FileNoSuchFileError, ENOENT, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPtr error;
        EXPECT_FALSE(c.operation(fm, m_dir, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), CocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->userInfo()[FilePathErrorKey].string(), path(c.failingPath));
        ASSERT_TRUE(error->underlyingError());
        EXPECT_EQ(error->underlyingError()->domain(), POSIXErrorDomain);
        EXPECT_EQ(error->underlyingError()->code(), c.posixCode);
        EXPECT_FALSE(c.operation(fm, m_dir, nullptr)); // no error asked for: still a plain failure
    }
    // The failed move and copy left both files as they were.
    EXPECT_EQ(read("a.txt"), "A");
    EXPECT_EQ(read("b.txt"), "B");
}

TEST_F(FileManagerTest, FoldersAreMadeListedCopiedMovedAndRemovedWholly)
{
    ASSERT_TRUE(fm.createDirectoryAtPath(path("tree/sub/deeper"), true));
    EXPECT_TRUE(fm.createDirectoryAtPath(path("tree/sub"), true)); // an existing folder is fine
    ASSERT_TRUE(fm.createFileAtPath(path("tree/b.txt"), Data::fromString("bee")));
    write("tree/a.txt", "ay");
    write("tree/sub/deeper/c.txt", "sea");

    bool isDirectory = false;
    EXPECT_TRUE(fm.fileExistsAtPath(path("tree/sub"), isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(fm.fileExistsAtPath(path("tree/a.txt"), isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(fm.fileExistsAtPath(path("tree/none")));

    EXPECT_EQ(fm.contentsOfDirectoryAtPath(path("tree")),
              (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(fm.subpathsOfDirectoryAtPath(path("tree")),
              (std::vector<std::string>{"a.txt", "b.txt", "sub", "sub/deeper", "sub/deeper/c.txt"}));

    ASSERT_TRUE(
        fm.setAttributes({{FileModificationDate, Value(Date(1300000000.5))}}, path("tree/sub/deeper/c.txt")));
    ASSERT_TRUE(fm.copyItemAtPath(path("tree"), path("copy")));
    EXPECT_EQ(read("copy/sub/deeper/c.txt"), "sea");
    EXPECT_EQ(fm.attributesOfItemAtPath(path("copy/sub/deeper/c.txt"))->get(FileModificationDate).date(),
              Date(1300000000.5));
    EXPECT_EQ(read("tree/a.txt"), "ay"); // the source stays

    ASSERT_TRUE(fm.moveItemAtPath(path("copy"), path("moved")));
    EXPECT_FALSE(fm.fileExistsAtPath(path("copy")));
    EXPECT_EQ(read("moved/b.txt"), "bee");

    ASSERT_TRUE(fm.removeItemAtPath(path("moved")));
    EXPECT_FALSE(fm.fileExistsAtPath(path("moved")));
    EXPECT_EQ(fm.contentsAtPath(path("tree/b.txt"))->toString(), "bee");
    EXPECT_FALSE(fm.contentsAtPath(path("moved/b.txt")));
}

TEST_F(FileManagerTest, ReplacingPutsTheNewItemInPlaceOrLeavesTheOldOne)
{
    // From the same file system (one rename) and, where there is one, from another (a copy
    // beside the destination renamed over it).
    const std::string otherFileSystem = "/dev/shm/kelmora-replace-" + std::to_string(::getpid());
    struct stat here {
    }, there{};
    const bool haveOther =
        ::stat(m_dir.c_str(), &here) == 0 && ::stat("/dev/shm", &there) == 0 && here.st_dev != there.st_dev;
    struct Case {
        const char* name;
        std::string source;
        bool destinationExists;
    };
    std::vector<Case> cases = {{"over a file", path("new"), true}, {"into a free name", path("new"), false}};
    if (haveOther)
        cases.push_back({"over a file from another file system", otherFileSystem, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fm.removeItemAtPath(path("file"));
        if (c.destinationExists)
            write("file", "old");
        ASSERT_TRUE(Data::fromString("new").writeToFile(c.source, false));
        ErrorPtr error;
        EXPECT_TRUE(fm.replaceItemAtPath(path("file"), c.source, &error));
        EXPECT_FALSE(error);
        EXPECT_EQ(read("file"), "new");
        EXPECT_FALSE(fm.fileExistsAtPath(c.source));
        EXPECT_EQ(*fm.contentsOfDirectoryAtPath(m_dir), std::vector<std::string>{"file"}) << "nothing beside";
    }

    // A missing new item, and a file that would take a folder's place: the old item stays.
    ErrorPtr error;
    EXPECT_FALSE(fm.replaceItemAtPath(path("file"), path("none"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), FileNoSuchFileError);
    EXPECT_EQ(read("file"), "new");
    ASSERT_TRUE(fm.createDirectoryAtPath(path("folder"), false));
    write("folder/inside", "kept");
    write("new", "new");
    EXPECT_FALSE(fm.replaceItemAtPath(path("folder"), path("new"), &error));
    EXPECT_EQ(read("folder/inside"), "kept");
    EXPECT_EQ(read("new"), "new");
}

// A file that cannot be used is kept beside itself under a name of its own, with its companions,
// and never in place of an earlier one.
TEST_F(FileManagerTest, ABrokenFileIsMovedAsideWithItsCompanionsUnderANameOfItsOwn)
{
    write("Storage.sqlite", "first");
    write("Storage.sqlite-wal", "journal");
    std::optional<std::string> first = fm.moveItemAsideAsBroken(path("Storage.sqlite"), {"-wal", "-shm"});
    ASSERT_TRUE(first);
    std::string name = first->substr(m_dir.size() + 1);
    EXPECT_TRUE(name.starts_with("Storage.broken-")) << name;
    EXPECT_TRUE(name.ends_with(".sqlite")) << name;
    EXPECT_EQ(read(name), "first");
    EXPECT_EQ(read(name + "-wal"), "journal");

    // Within the same second: a name of its own; a name without an extension keeps none.
    write("Storage.sqlite", "second");
    std::optional<std::string> second = fm.moveItemAsideAsBroken(path("Storage.sqlite"), {"-wal", "-shm"});
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(Data::contentsOfFile(*second)->toString(), "second");
    EXPECT_EQ(read(name), "first");
    write("lock", "x");
    std::optional<std::string> plain = fm.moveItemAsideAsBroken(path("lock"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->substr(m_dir.size() + 1).starts_with("lock.broken-")) << *plain;
    EXPECT_EQ(plain->find('.', plain->rfind("broken-")), std::string::npos) << *plain;

    ErrorPtr error;
    EXPECT_FALSE(fm.moveItemAsideAsBroken(path("missing"), {}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), FileNoSuchFileError);
}

TEST_F(FileManagerTest, AttributesGiveSizeTypeAndDatesAndTheModificationDateCanBeSet)
{
    write("file.bin", std::string(5120000, 'x'));
    ErrorPtr error;
    auto attributes = fm.attributesOfItemAtPath(path("file.bin"), &error);
    ASSERT_TRUE(attributes) << error->description();
    EXPECT_EQ((*attributes)[FileSize].unsignedLongLongValue(), 5120000u);
    EXPECT_EQ((*attributes)[FileSize].doubleValue(), 5120000.0);
    EXPECT_EQ((*attributes)[FileType].string(), FileTypeRegular);
    EXPECT_TRUE((*attributes)[FileCreationDate].isDate());
    EXPECT_LT(std::abs((*attributes)[FileModificationDate].date().timeIntervalSinceNow()), 60.0);
    EXPECT_EQ(fm.attributesOfItemAtPath(m_dir)->get(FileType).string(), FileTypeDirectory);

    Date stamp(1356998400.25); // 2013-01-01 00:00:00.25 UTC
    ASSERT_TRUE(fm.setAttributes({{FileModificationDate, Value(stamp)}}, path("file.bin"), &error));
    struct stat st {};
    ASSERT_EQ(::stat(path("file.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1356998400);
    EXPECT_EQ(st.st_mtim.tv_nsec, 250000000);
    EXPECT_EQ(fm.attributesOfItemAtPath(path("file.bin"))->get(FileModificationDate).date(), stamp);
}

TEST_F(FileManagerTest, BackupExclusionIsAnExtendedAttributeSeenFromOutside)
{
    write("store.sqlite", "db");
    EXPECT_FALSE(fm.isExcludedFromBackup(path("store.sqlite")));
    ErrorPtr error;
    ASSERT_TRUE(fm.setExcludedFromBackup(path("store.sqlite"), true, &error));
    char flag = 0;
    ASSERT_EQ(::getxattr(path("store.sqlite").c_str(), "user.kelmora.exclude-from-backup", &flag, 1), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(fm.isExcludedFromBackup(path("store.sqlite")));

    ASSERT_TRUE(fm.setExcludedFromBackup(path("store.sqlite"), false, &error));
    EXPECT_EQ(::getxattr(path("store.sqlite").c_str(), "user.kelmora.exclude-from-backup", &flag, 1), -1);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_TRUE(fm.setExcludedFromBackup(path("store.sqlite"), false, &error)); // already included
}

TEST_F(FileManagerTest, FileSystemAttributesComeFromTheFileSystemOfThePath)
{
    auto attributes = fm.attributesOfFileSystemForPath(m_dir);
    ASSERT_TRUE(attributes);
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(m_dir.c_str(), &fs), 0);
    EXPECT_EQ((*attributes)[FileSystemSize].unsignedLongLongValue(), uint64_t(fs.f_blocks) * fs.f_frsize);
    // Free space moves as other processes write; it is still within a few MB of ours.
    double free = double(uint64_t(fs.f_bavail) * fs.f_frsize);
    EXPECT_NEAR((*attributes)[FileSystemFreeSize].doubleValue(), free, 64.0 * 1024 * 1024);

    ErrorPtr error;
    EXPECT_FALSE(fm.attributesOfFileSystemForPath(path("none"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), FileReadNoSuchFileError);
}

TEST_F(FileManagerTest, SearchPathsAreTheSandboxFolders)
{
    const std::string home = Testing::TestEnvironment::home();
    using D = FileManager::Directory;
    EXPECT_EQ(FileManager::searchPathForDirectories(D::Documents),
              std::vector<std::string>{home + "/Documents"});
    EXPECT_EQ(FileManager::searchPathForDirectories(D::Library), std::vector<std::string>{home + "/Library"});
    EXPECT_EQ(FileManager::searchPathForDirectories(D::Caches),
              std::vector<std::string>{home + "/Library/Caches"});
    EXPECT_EQ(FileManager::searchPathForDirectories(D::ApplicationSupport),
              std::vector<std::string>{home + "/Library/Application Support"});
    EXPECT_EQ(FileManager::temporaryDirectory(), home + "/tmp/");
    EXPECT_TRUE(fm.fileExistsAtPath(FileManager::temporaryDirectory()));
}

} // namespace
