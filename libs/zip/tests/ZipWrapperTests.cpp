#include "libs/zip/ZipWrapper.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TimeZone.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

using namespace Foundation;
using Testing::TestEnvironment;

namespace {

struct FixtureEntry {
    std::string name;
    std::string contents;
    tm_zip date{0, 0, 12, 1, 0, 2010};
    int method = Z_DEFLATED;
};

// Writes the entries with minizip's own writer.
std::string makeArchive(const std::vector<FixtureEntry>& entries)
{
    std::string path = TestEnvironment::makeTempDir("archives") + "/fixture.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zip);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date = entry.date;
        EXPECT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      entry.method, entry.method ? Z_DEFAULT_COMPRESSION : 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, entry.contents.data(), unsigned(entry.contents.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path;
}

std::string readFile(const std::string& path)
{
    auto data = Data::contentsOfFile(path);
    return data ? data->toString() : std::string("<missing>");
}

void writeFile(const std::string& path, const std::string& contents)
{
    ASSERT_TRUE(Data::fromString(contents).writeToFile(path, false));
}

// Replaces every occurrence of `from` in the file with `to` (same length).
void patchFile(const std::string& path, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = readFile(path);
    size_t found = 0;
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1), ++found)
        bytes.replace(at, from.size(), to);
    ASSERT_GT(found, 0u);
    writeFile(path, bytes);
}

std::vector<std::string> listing(const std::string& folder)
{
    return FileManager::defaultManager().subpathsOfDirectoryAtPath(folder).value_or(
        std::vector<std::string>{});
}

class RecordingDelegate : public ZipWrapperDelegate {
public:
    void ErrorMessage(const std::string& message) override { messages.push_back(message); }
    bool OverWriteOperation(const std::string& path) override
    {
        asked.push_back(path);
        return answer;
    }

    std::vector<std::string> messages;
    std::vector<std::string> asked;
    bool answer = true;
};

struct Extraction {
    bool answer;
    std::vector<std::string> messages;
};

Extraction extract(const std::string& archive, const std::string& destination, bool overWrite = true,
                   std::optional<std::string> password = std::nullopt)
{
    ZipWrapper zip;
    auto delegate = std::make_shared<RecordingDelegate>();
    zip.setDelegate(delegate);
    EXPECT_TRUE(password ? zip.UnzipOpenFile(archive, *password) : zip.UnzipOpenFile(archive));
    bool answer = zip.UnzipFileTo(destination, overWrite);
    EXPECT_TRUE(zip.UnzipCloseFile());
    return {answer, delegate->messages};
}

size_t openFileCount()
{
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

} // namespace

TEST(ZipWrapperTest, ExtractsFilesFoldersAndBackslashNames)
{
    std::string archive = makeArchive({
        {"top.txt", "top"},
        {"docs/", ""},
        {"docs\\inner.txt", "inner"},
        {"deep/nested/file.txt", "nested"},
        {"empty\\", ""},
        {"a/../moved.txt", "moved"},
    });
    std::string destination = TestEnvironment::makeTempDir("out") + "/target";

    Extraction result = extract(archive, destination);
    EXPECT_TRUE(result.answer);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(listing(destination),
              (std::vector<std::string>{"deep", "deep/nested", "deep/nested/file.txt", "docs",
                                        "docs/inner.txt", "empty", "moved.txt", "top.txt"}));
    EXPECT_EQ(readFile(destination + "/docs/inner.txt"), "inner");
    EXPECT_EQ(readFile(destination + "/deep/nested/file.txt"), "nested");
    EXPECT_EQ(readFile(destination + "/moved.txt"), "moved");

    // Each walk starts again from the first entry.
    ASSERT_TRUE(FileManager::defaultManager().removeItemAtPath(destination + "/top.txt"));
    ZipWrapper zip;
    ASSERT_TRUE(zip.UnzipOpenFile(archive));
    EXPECT_TRUE(zip.UnzipFileTo(destination, true));
    EXPECT_TRUE(zip.UnzipFileTo(destination, true));
    EXPECT_EQ(readFile(destination + "/top.txt"), "top");
}

TEST(ZipWrapperTest, ModificationDateIsTheStoredDateInTheLocalZone)
{
    struct Case {
        const char* zone;
        double expected; // 2012-05-01 12:30:44 in that zone, as seconds since 1970
    };
    for (const Case& c : {Case{"UTC", 1335875444}, Case{"Europe/Moscow", 1335875444 - 4 * 3600},
                          Case{"America/New_York", 1335875444 + 4 * 3600}}) {
        SCOPED_TRACE(c.zone);
        TimeZone::setDefault(*TimeZone::named(c.zone));
        std::string archive = makeArchive({{"dated.txt", "x", tm_zip{44, 30, 12, 1, 4, 2012}}});
        std::string destination = TestEnvironment::makeTempDir("dates");
        ASSERT_TRUE(extract(archive, destination).answer);
        auto attributes = FileManager::defaultManager().attributesOfItemAtPath(destination + "/dated.txt");
        ASSERT_TRUE(attributes);
        EXPECT_EQ((*attributes)[FileModificationDate].date().timeIntervalSince1970(), c.expected);
    }
    TimeZone::resetDefault();
}

TEST(ZipWrapperTest, Date1980IsMidnightInTheLocalZone)
{
    ZipWrapper zip;
    EXPECT_EQ(zip.Date1980().timeIntervalSince1970(), 315532800);
    TimeZone::setDefault(*TimeZone::named("Europe/Moscow"));
    EXPECT_EQ(zip.Date1980().timeIntervalSince1970(), 315532800 - 3 * 3600);
    TimeZone::resetDefault();
}

TEST(ZipWrapperTest, ExistingFilesAreReplacedUnlessTheDelegateDeclines)
{
    enum class Delegate { None, Gone, Yes, No };
    struct Case {
        const char* label;
        bool overWrite;
        Delegate delegate;
        bool replaced;
        bool asked;
    };
    const Case cases[] = {
        {"flag on, delegate would decline", true, Delegate::No, true, false},
        {"flag off, no delegate", false, Delegate::None, true, false},
        {"flag off, delegate gone", false, Delegate::Gone, true, false},
        {"flag off, delegate agrees", false, Delegate::Yes, true, true},
        {"flag off, delegate declines", false, Delegate::No, false, true},
    };
    std::string archive = makeArchive({{"file.txt", "new"}, {"fresh.txt", "fresh"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string destination = TestEnvironment::makeTempDir("overwrite");
        writeFile(destination + "/file.txt", "old");

        ZipWrapper zip;
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->answer = c.delegate == Delegate::Yes;
        if (c.delegate != Delegate::None)
            zip.setDelegate(delegate);
        if (c.delegate == Delegate::Gone)
            delegate.reset();
        ASSERT_TRUE(zip.UnzipOpenFile(archive));
        EXPECT_TRUE(zip.UnzipFileTo(destination, c.overWrite));
        EXPECT_EQ(readFile(destination + "/file.txt"), c.replaced ? "new" : "old");
        EXPECT_EQ(readFile(destination + "/fresh.txt"), "fresh");
        if (delegate) {
            EXPECT_EQ(delegate->asked, c.asked ? std::vector<std::string>{destination + "/file.txt"}
                                               : std::vector<std::string>{});
        }
    }
}

// minizip may refuse to open an archive without entries; extraction answers the same either way.
TEST(ZipWrapperTest, EmptyArchiveAnswersNoWithBothMessages)
{
    ZipWrapper zip;
    auto delegate = std::make_shared<RecordingDelegate>();
    zip.setDelegate(delegate);
    zip.UnzipOpenFile(makeArchive({}));
    EXPECT_FALSE(zip.UnzipFileTo(TestEnvironment::makeTempDir("empty"), true));
    EXPECT_EQ(delegate->messages, (std::vector<std::string>{"Failed", "Error occurs"}));
}

TEST(ZipWrapperTest, EntriesReachingOutsideTheFolderAreRefused)
{
    std::string root = TestEnvironment::makeTempDir("confined");
    std::string destination = root + "/dest/inner";
    struct Case {
        const char* label;
        std::string name;
        std::string escapedTo; // where the entry would have landed
    };
    const std::vector<Case> cases = {
        {"parent", "../escape.txt", root + "/dest/escape.txt"},
        {"parent by backslash", "..\\escape.txt", root + "/dest/escape.txt"},
        {"climbing back out", "sub/../../../escape.txt", root + "/escape.txt"},
        {"absolute", root + "/escape.txt", root + "/escape.txt"},
        {"absolute by backslash", "\\" + root.substr(1) + "\\escape.txt", root + "/escape.txt"},
        {"parent folder entry", "../../made/", root + "/made"},
        {"not UTF-8", "\xff\xfe.txt", destination + "/\xff\xfe.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Testing::LogCapture log;
        std::string archive = makeArchive({{"first.txt", "1"}, {c.name, "escaped"}, {"last.txt", "2"}});
        EXPECT_FALSE(extract(archive, destination).answer);
        EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(c.escapedTo));
        EXPECT_EQ(listing(destination), (std::vector<std::string>{"first.txt", "last.txt"}));
        EXPECT_EQ(log.lines().size(), 1u);
        ASSERT_TRUE(FileManager::defaultManager().removeItemAtPath(root + "/dest"));
    }
}

// A NUL inside a stored name would cut the path short at "dest/.." when handed to the system.
TEST(ZipWrapperTest, NameHidingANulIsRefused)
{
    std::string root = TestEnvironment::makeTempDir("nul");
    std::string archive = makeArchive({{"..Zevil.txt", "escaped"}});
    patchFile(archive, "..Zevil.txt", std::string("..\0evil.txt", 11));
    EXPECT_FALSE(extract(archive, root + "/dest").answer);
    EXPECT_EQ(listing(root), std::vector<std::string>{});
}

TEST(ZipWrapperTest, ExtractionThroughAPlantedLinkIsRefused)
{
    std::string root = TestEnvironment::makeTempDir("links");
    std::string destination = root + "/dest";
    ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(destination, true));
    writeFile(root + "/victim.txt", "precious");
    ASSERT_EQ(::symlink((root + "/victim.txt").c_str(), (destination + "/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/nowhere.txt").c_str(), (destination + "/dangling.txt").c_str()), 0);

    for (bool overWrite : {true, false}) {
        SCOPED_TRACE(overWrite);
        std::string archive =
            makeArchive({{"link.txt", "overwritten"}, {"dangling.txt", "created"}, {"plain.txt", "plain"}});
        EXPECT_FALSE(extract(archive, destination, overWrite).answer);
        EXPECT_EQ(readFile(root + "/victim.txt"), "precious");
        EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(root + "/nowhere.txt"));
        struct stat st {};
        ASSERT_EQ(::lstat((destination + "/link.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(readFile(destination + "/plain.txt"), "plain");
    }
}

TEST(ZipWrapperTest, TargetThatCannotBeCreatedAnswersNo)
{
    struct Case {
        const char* label;
        std::string entry;
        std::string existingFile;   // a file in the way, relative to the destination
        std::string existingFolder; // a folder in the way
    };
    const Case cases[] = {
        {"file where a folder must go", "blocked/file.txt", "blocked", ""},
        {"folder where the file must go", "taken.txt", "", "taken.txt"},
        {"file where a folder entry goes", "folder/", "folder", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string destination = TestEnvironment::makeTempDir("blocked");
        if (!c.existingFile.empty())
            writeFile(destination + "/" + c.existingFile, "in the way");
        if (!c.existingFolder.empty()) {
            ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(
                destination + "/" + c.existingFolder, true));
        }
        Extraction result = extract(makeArchive({{c.entry, "data"}, {"other.txt", "other"}}), destination);
        EXPECT_FALSE(result.answer);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(readFile(destination + "/other.txt"), "other");
    }
}

TEST(ZipWrapperTest, ChecksumMismatchIsWrittenOutButAnswersNo)
{
    std::string archive = makeArchive({{"stored.txt", "ORIGINAL-CONTENTS", {}, 0}, {"other.txt", "other"}});
    patchFile(archive, "ORIGINAL-CONTENTS", "TAMPERED-CONTENTS");
    std::string destination = TestEnvironment::makeTempDir("crc");
    Extraction result = extract(archive, destination);
    EXPECT_FALSE(result.answer);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(readFile(destination + "/stored.txt"), "TAMPERED-CONTENTS");
    EXPECT_EQ(readFile(destination + "/other.txt"), "other");
}

TEST(ZipWrapperTest, ReadErrorInsideAnEntryAnswersNo)
{
    std::string archive = makeArchive({{"broken.txt", std::string(10000, 'b')}, {"other.txt", "other"}});
    // The first entry's deflated data starts after the 30-byte local header, its name and
    // extra field; a first block of type 3 does not exist, so inflation fails at once.
    std::string bytes = readFile(archive);
    size_t nameLength = uint8_t(bytes[26]) | uint8_t(bytes[27]) << 8;
    size_t extraLength = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    bytes[30 + nameLength + extraLength] = char(0x07);
    writeFile(archive, bytes);

    std::string destination = TestEnvironment::makeTempDir("broken");
    Extraction result = extract(archive, destination);
    EXPECT_FALSE(result.answer);
    EXPECT_EQ(result.messages, std::vector<std::string>{"Failed to reading zip file"});
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(destination + "/broken.txt"));
    EXPECT_EQ(readFile(destination + "/other.txt"), "other");
}

TEST(ZipWrapperTest, WrittenArchivesReadBack)
{
    std::string folder = TestEnvironment::makeTempDir("writing");
    writeFile(folder + "/one.txt", "first file");
    writeFile(folder + "/two.bin", std::string(70000, 'q'));
    std::string archive = folder + "/written.zip";
    ZipWrapper writer;
    ASSERT_TRUE(writer.CreateZipFile2(archive));
    EXPECT_TRUE(writer.addFileToZip(folder + "/one.txt", "one.txt"));
    EXPECT_TRUE(writer.addFileToZip(folder + "/two.bin", "sub/two.bin"));
    EXPECT_FALSE(writer.addFileToZip(folder + "/missing.txt", "missing.txt"));
    EXPECT_TRUE(writer.CloseZipFile2());

    std::string destination = TestEnvironment::makeTempDir("readback");
    EXPECT_TRUE(extract(archive, destination).answer);
    EXPECT_EQ(listing(destination), (std::vector<std::string>{"one.txt", "sub", "sub/two.bin"}));
    EXPECT_EQ(readFile(destination + "/one.txt"), "first file");
    EXPECT_TRUE(readFile(destination + "/sub/two.bin") == std::string(70000, 'q'));
}

// Bit 0 of an entry's flags marks it encrypted; the password given to CreateZipFile2 must
// outlive the caller's text, and an empty one encrypts nothing.
TEST(ZipWrapperTest, PasswordEncryptsEveryEntryWritten)
{
    std::string folder = TestEnvironment::makeTempDir("encrypting");
    writeFile(folder + "/plain.txt", "secret contents");
    for (const char* password : {"s3cret", ""}) {
        SCOPED_TRACE(password);
        std::string archive = folder + "/encrypted.zip";
        ZipWrapper writer;
        ASSERT_TRUE(writer.CreateZipFile2(archive, std::string(password)));
        EXPECT_TRUE(writer.addFileToZip(folder + "/plain.txt", "plain.txt"));
        EXPECT_TRUE(writer.CloseZipFile2());
        std::string bytes = readFile(archive);
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
        EXPECT_EQ(bytes[6] & 1, *password ? 1 : 0);
        EXPECT_EQ(bytes.find("secret contents"), std::string::npos);
    }
}

TEST(ZipWrapperTest, OperationsWithoutAnArchive)
{
    std::string file = TestEnvironment::makeTempDir("none") + "/file.txt";
    writeFile(file, "x");
    ZipWrapper zip;
    EXPECT_FALSE(zip.addFileToZip(file, "file.txt"));
    EXPECT_FALSE(zip.CloseZipFile2());
    EXPECT_TRUE(zip.UnzipCloseFile());
    EXPECT_TRUE(zip.UnzipCloseFile());
    EXPECT_FALSE(zip.UnzipOpenFile(file));
}

TEST(ZipWrapperTest, OpeningAgainClosesTheArchiveOpenBefore)
{
    std::string archive = makeArchive({{"a.txt", "a"}});
    std::string written = TestEnvironment::makeTempDir("reopen") + "/out.zip";
    size_t before = openFileCount();
    {
        ZipWrapper zip;
        ASSERT_TRUE(zip.UnzipOpenFile(archive));
        ASSERT_TRUE(zip.UnzipOpenFile(archive));
        ASSERT_TRUE(zip.CreateZipFile2(written));
        ASSERT_TRUE(zip.CreateZipFile2(written));
        EXPECT_EQ(openFileCount(), before + 2);
        EXPECT_TRUE(zip.UnzipCloseFile());
        EXPECT_TRUE(zip.CloseZipFile2());
        EXPECT_EQ(openFileCount(), before);
    }
    {
        ZipWrapper zip;
        ASSERT_TRUE(zip.UnzipOpenFile(archive));
        ASSERT_TRUE(zip.CreateZipFile2(written));
    }
    EXPECT_EQ(openFileCount(), before);
}
