// The shell over a store that cannot be written: a store file or folder that refuses writing
// (testing/UnwritablePath.h) and a device with no room (a small tmpfs, mounted in a mount
// namespace of the run's own, filled before the shell starts). Each ends the catalogue job
// naming the cause, prints no "catalogue updated", and leaves no copy of the store beside it.
#include "platform/foundation/Data.h"
#include "testing/ChildProcess.h"
#include "testing/TestEnvironment.h"
#include "testing/UnwritablePath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Named, so that the shell's test files can share a unity build.
namespace StoreFaultProgramTests {

using ::testing::HasSubstr;
using ::testing::Not;

struct FaultRun {
    Testing::ChildEnd end;
    std::string out;
    std::string err;
};

int s_runs = 0;

FaultRun run(const std::vector<std::string>& arguments)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("store-fault-run-" + std::to_string(s_runs++));
    Testing::ChildOptions options;
    options.out = folder + "/out";
    options.err = folder + "/err";
    Testing::ChildProcess process(arguments, options);
    FaultRun ran{process.finish(std::chrono::seconds(150)), {}, {}};
    auto text = [](const std::string& path) {
        return Foundation::Data::contentsOfFile(path).value_or(Foundation::Data()).toString();
    };
    ran.out = text(folder + "/out");
    ran.err = text(folder + "/err");
    return ran;
}

std::vector<std::string> shellArguments(const std::string& home)
{
    return {KELMORA_SHELL, "--home", home, "--port", "0", "--until-catalogue", "--for", "90"};
}

// A home whose store holds the catalogue: one run that stored it.
std::string storedHome(const std::string& name)
{
    std::string home = Testing::TestEnvironment::makeTempDir(name);
    FaultRun first = run(shellArguments(home));
    EXPECT_EQ(first.end.status, 0) << first.out << first.err;
    return home;
}

std::string storeFolder(const std::string& home)
{
    return home + "/Library/Application Support/Kelmora";
}

std::vector<std::string> copiesAside(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(StoreFaultProgramTest, AStoreThatCannotBeWrittenIsNamedAndNeverMovedAside)
{
    struct Case {
        const char* name;
        bool folder;
        const char* cause;
    };
    const Case cases[] = {
        {"the store file", false, "cannot be written: the file refuses writing ("},
        {"the store's folder", true, "cannot be written: its folder "},
    };
    // One home for both: the store is whole again once its file or folder takes writing.
    const std::string home = storedHome("unwritable-store");
    const std::string folder = storeFolder(home);
    const std::string store = folder + "/Storage.sqlite";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::UnwritablePath locked(c.folder ? folder : store);
        if (!locked)
            GTEST_SKIP() << locked.why();
        FaultRun again = run(shellArguments(home));
        EXPECT_EQ(again.end.status, 1) << again.out << again.err;
        EXPECT_THAT(again.err, HasSubstr("kelmora: the store " + store + " " + c.cause));
        EXPECT_THAT(again.err,
                    HasSubstr("kelmora: catalogue job failed: the store " + store + " " + c.cause));
        EXPECT_THAT(again.out, Not(HasSubstr("catalogue updated")));
        EXPECT_THAT(again.err, Not(HasSubstr("moved aside to")));
        EXPECT_THAT(copiesAside(folder), ::testing::IsEmpty());
    }
}

// The device holding the store is a tmpfs a little larger than the store, which a filler fills.
TEST(StoreFaultProgramTest, ADeviceWithNoRoomIsNamedAndGetsNoCopyOfTheStore)
{
    const std::string home = storedHome("full-device");
    const std::string folder = storeFolder(home);
    const std::string saved = Testing::TestEnvironment::makeTempDir("saved-store");
    std::filesystem::copy(folder, saved, std::filesystem::copy_options::recursive);
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saved))
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    const std::string size = std::to_string(bytes / 1024 + 512) + "k";
    const std::string listing = Testing::TestEnvironment::makeTempDir("full-device-listing") + "/listing";
    // The tmpfs covers the store's folder for this run alone: the store is copied in, the rest
    // filled, the shell run, and what the folder then holds listed before the mount goes.
    std::string script = "set -u; mount -t tmpfs -o size=" + size +
                         " none \"$1\" || exit 77; cp -a \"$2\"/. \"$1\"/ || exit 77; "
                         "dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null; shift 3; \"$@\"; status=$?; "
                         "ls -a \"$0\" > \"$LISTING\"; exit $status";
    std::vector<std::string> arguments = {"/usr/bin/env",
                                          "LISTING=" + listing,
                                          "unshare",
                                          "-m",
                                          "sh",
                                          "-c",
                                          script,
                                          folder,
                                          folder,
                                          saved,
                                          "--"};
    // unshare -m passes $0 from the first word after the script: the folder again, for the listing.
    for (const std::string& word : shellArguments(home))
        arguments.push_back(word);
    FaultRun full = run(arguments);
    if (full.end.status == 77)
        GTEST_SKIP() << "no mount namespace with a tmpfs here: " << full.err;
    EXPECT_EQ(full.end.status, 1) << full.out << full.err;
    EXPECT_THAT(full.err,
                HasSubstr("no space left on the device holding the store " + folder + "/Storage.sqlite ("));
    EXPECT_THAT(full.out, Not(HasSubstr("catalogue updated")));
    std::string inside = Foundation::Data::contentsOfFile(listing).value_or(Foundation::Data()).toString();
    EXPECT_THAT(inside, HasSubstr("Storage.sqlite"));
    EXPECT_THAT(inside, Not(HasSubstr(".broken-")));
}

} // namespace StoreFaultProgramTests
