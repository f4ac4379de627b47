#include "sdk/bekloft/BKDeviceInfo.h"
#include "sdk/bekloft/BKEventManager.h"
#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "platform/foundation/FileManager.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

using BekloftTesting::decodeFile;
using BekloftTesting::eventsInFile;
using BekloftTesting::fileBytes;
using BekloftTesting::loggedCount;
using BekloftTesting::queueFiles;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

Value eventNumbered(int number, size_t padding = 0)
{
    Dictionary event{{"type", Value("checkpoint")}, {"sequence_number", Value::unsignedNumber(number, 'Q')}};
    if (padding)
        event.set("checkpoint_id", Value(std::string(padding, 'p')));
    return Value(event);
}

uint64_t sizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

} // namespace

TEST(BKEventManager, EachAppendLeavesTheFileOneDocumentOfFourPairs)
{
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    manager->enqueueObject(eventNumbered(0));
    ASSERT_TRUE(manager->hasOpenQueue());
    std::string path = manager->queuePath();
    EXPECT_EQ(manager->queuePaths(), std::vector<std::string>{path});

    std::string bytes = fileBytes(path);
    EXPECT_EQ(bytes.substr(0, 5), std::string("\xdf\x00\x00\x00\x04", 5));
    std::string start = fileBytes(BKEventManager::startDataPath());
    EXPECT_EQ(bytes.substr(0, start.size()), start) << "the file begins with the start data";
    EXPECT_EQ(bytes.substr(start.size(), 12), std::string("\xa6"
                                                          "events\xdd\x00\x00\x00\x01",
                                                          12));

    auto document = decodeFile(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->dictionary().keys(),
              (std::vector<std::string>{"bundle_info", "device_info", "sdk_version", "events"}));
    EXPECT_TRUE((*document)["bundle_info"].isDictionary());
    EXPECT_TRUE((*document)["device_info"].isDictionary());
    const std::string version = (*document)["sdk_version"].string();
    EXPECT_EQ(version.rfind("__libBekloft_v2.0.2_", 0), 0u);
    EXPECT_EQ(version.size(), std::string("__libBekloft_v2.0.2_").size() + 40 + 2);
    EXPECT_EQ(eventsInFile(path), (Array{eventNumbered(0)}));

    manager->enqueueObject(eventNumbered(1));
    EXPECT_EQ(manager->queuePath(), path);
    bytes = fileBytes(path);
    EXPECT_EQ(bytes.substr(start.size() + 7, 5), std::string("\xdd\x00\x00\x00\x02", 5))
        << "patched in place";
    EXPECT_EQ(eventsInFile(path), (Array{eventNumbered(0), eventNumbered(1)}));
}

TEST(BKEventManager, AFileClosesOnlyOnceAnAppendTakesItPast500000Bytes)
{
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    manager->enqueueObject(eventNumbered(0));
    std::string first = manager->queuePath();
    uint64_t size = sizeOf(first);
    // An event that brings the file to exactly the limit: the padding's raw header and the
    // event's other bytes are those of a packed event of the same shape.
    uint64_t bare = BKMessagePack::pack(eventNumbered(1, 70000))->length() - 70000;
    manager->enqueueObject(eventNumbered(1, size_t(BKEventManager::MaxQueueFileSize - size - bare)));
    ASSERT_EQ(sizeOf(first), BKEventManager::MaxQueueFileSize);
    EXPECT_TRUE(manager->hasOpenQueue()) << "exactly the limit stays open";

    manager->enqueueObject(eventNumbered(2));
    EXPECT_FALSE(manager->hasOpenQueue()) << "past the limit the file closes";
    EXPECT_EQ(eventsInFile(first).size(), 3u) << "the event that passed the limit stays in the file";

    manager->enqueueObject(eventNumbered(3));
    EXPECT_NE(manager->queuePath(), first);
    EXPECT_EQ(manager->queuePaths(), (std::vector<std::string>{first, manager->queuePath()}));
    EXPECT_EQ(eventsInFile(manager->queuePath()), (Array{eventNumbered(3)}));
}

TEST(BKEventManager, FlushWithoutAnAddressClosesTheFileAndKeepsEveryList)
{
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    manager->enqueueObject(eventNumbered(0));
    std::string normal = manager->queuePath();
    BKEventManager::flush();
    EXPECT_FALSE(manager->hasOpenQueue());
    manager->enqueueObject(eventNumbered(1), true);
    std::string high = manager->queuePath();
    EXPECT_NE(high, normal);
    EXPECT_EQ(manager->queuePaths(), std::vector<std::string>{normal});
    EXPECT_EQ(manager->queuePathsHighPriority(), std::vector<std::string>{high});
    EXPECT_FALSE(manager->hasOpenQueue()) << "sending at once flushes";
}

TEST(BKEventManager, BustingTheStartDataStartsANewFileWithTheNewDeviceInformation)
{
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    manager->enqueueObject(eventNumbered(0));
    std::string first = manager->queuePath();
    BKDeviceInfo::addCustomEnvironmentInformation("staging", "server");
    BKEventManager::bustCachedNetworkStartData();
    EXPECT_FALSE(manager->hasOpenQueue());
    manager->enqueueObject(eventNumbered(1));
    ASSERT_NE(manager->queuePath(), first);
    auto before = decodeFile(first);
    auto after = decodeFile(manager->queuePath());
    ASSERT_TRUE(before && after);
    EXPECT_NE((*before)["device_info"], (*after)["device_info"]);
    EXPECT_EQ((*after)["device_info"].description().find("staging") != std::string::npos, true);
}

TEST(BKEventManager, AnEventWithAnExtraPairGetsAFileOfItsOwn)
{
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    manager->enqueueObject(eventNumbered(0));
    std::string open = manager->queuePath();
    Dictionary event{{"type", Value("session_end")}, {"session_id", Value("S")}};
    bool written = manager->enqueueDictionary(event, "log", [](int fd) {
        // An array of one raw, written as the session log writes its entries.
        return ::write(fd, "\x91\xa2hi", 4) == 4;
    });
    ASSERT_TRUE(written);
    EXPECT_FALSE(manager->hasOpenQueue()) << "the open file was closed";
    ASSERT_EQ(manager->queuePaths().size(), 2u);
    EXPECT_EQ(manager->queuePaths()[0], open);
    std::string own = manager->queuePaths()[1];
    EXPECT_EQ(Foundation::pathExtension(own), "msgpack");
    Array events = eventsInFile(own);
    ASSERT_EQ(events.size(), 1u);
    Dictionary expected = event;
    expected.set("log", Value(Array{Value("hi")}));
    EXPECT_EQ(events[0], Value(expected));
    std::string bytes = fileBytes(own);
    EXPECT_NE(bytes.find(std::string("\xdd\x00\x00\x00\x01\xdf\x00\x00\x00\x03", 10)), std::string::npos)
        << "a count of 1, then a 32-bit map header for the entries and the extra pair";
    EXPECT_FALSE(
        Foundation::FileManager::defaultManager().fileExistsAtPath(manager->queueFolderPath() + "/temp"));
}

TEST(BKEventManager, AFailedWriterLeavesNoFileBehind)
{
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    EXPECT_FALSE(
        manager->enqueueDictionary({{"type", Value("session_end")}}, "log", [](int) { return false; }));
    EXPECT_TRUE(manager->queuePaths().empty());
    EXPECT_TRUE(queueFiles(manager->queueFolderPath()).empty());
    EXPECT_FALSE(
        Foundation::FileManager::defaultManager().fileExistsAtPath(manager->queueFolderPath() + "/temp"));
}

// An interrupted run can leave "temp" behind; the next one-event file must not land after its
// content.
TEST(BKEventManager, ALeftoverTempFileIsRemovedAtStartAndBeforeEachOneEventFile)
{
    std::string folder = BKEventManager::eventFolderPath() + "/events";
    ASSERT_TRUE(Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true));
    std::string temp = folder + "/temp";
    ASSERT_TRUE(Foundation::Data::fromString("half a document").writeToFile(temp, false));
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    EXPECT_FALSE(Foundation::FileManager::defaultManager().fileExistsAtPath(temp)) << "removed at start";

    ASSERT_TRUE(Foundation::Data::fromString("half a document").writeToFile(temp, false));
    ASSERT_TRUE(manager->enqueueDictionary({{"type", Value("session_end")}}, "log",
                                           [](int fd) { return ::write(fd, "\x90", 1) == 1; }));
    ASSERT_EQ(manager->queuePaths().size(), 1u);
    EXPECT_EQ(eventsInFile(manager->queuePaths()[0]).size(), 1u);
}

TEST(BKEventManager, FilesOfAnEarlierLaunchWaitNewestFirst)
{
    std::vector<std::string> paths;
    {
        auto earlier = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
        for (int i = 0; i < 3; ++i) {
            earlier->enqueueObject(eventNumbered(i));
            paths.push_back(earlier->queuePath());
            earlier->_endCurrentEventQueue();
            ::usleep(20000);
        }
    }
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    EXPECT_EQ(manager->oldQueuePaths(), (std::vector<std::string>{paths[2], paths[1], paths[0]}));
    EXPECT_TRUE(manager->queuePaths().empty());
}

TEST(BKEventManager, CrashTimeCopyOfTheStartData)
{
    BKEventManager::_ensureNetworkStartDataIsSetup();
    std::string out = Testing::TestEnvironment::makeTempDir("copy") + "/crash";
    int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(bk_copy_start_network_data(fd, bk_cache_directory().c_str()));
    ::close(fd);
    EXPECT_EQ(fileBytes(out), fileBytes(BKEventManager::startDataPath()));
    EXPECT_FALSE(bk_copy_start_network_data(fd, "/nonexistent"));
}

TEST(BKEventManager, EventsThatCannotBeWrittenAreSaidOnceInTheLog)
{
    // Root writes into a read-only folder, so the cache is made unwritable another way: a file
    // stands where the event folder should be.
    std::ofstream(BKEventManager::eventFolderPath()) << "not a folder";
    auto manager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    for (int i = 0; i < 3; ++i)
        manager->enqueueObject(eventNumbered(i), i == 2);
    EXPECT_FALSE(manager->enqueueDictionary(Dictionary{{"type", Value("session_end")}}, "log",
                                            [](int) { return true; }));
    EXPECT_FALSE(manager->hasOpenQueue());
    EXPECT_EQ(loggedCount("**BEKLOFT WARNING**: Events cannot be written in " + manager->queueFolderPath() +
                          "; this launch's events are lost."),
              1u);
}
