// A store that cannot be written is whole: the stack says why and leaves it where it is, never
// tries it again nor moves it aside. Each refusal is real: an unwritable file or folder
// (testing/UnwritablePath.h) and the process's file size limit, past which a write fails as on
// a full device.
#include "DataStackTestSupport.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "testing/LogCapture.h"
#include "testing/UnwritablePath.h"

#include <gmock/gmock.h>

#include <algorithm>

// Named, so that the data stack's test files can share a unity build.
namespace DataStackStoreFaultTesting {

using namespace DataStackTest;
using ::testing::HasSubstr;

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names =
        Foundation::FileManager::defaultManager().contentsOfDirectoryAtPath(folder).value_or(
            std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

// A closed store holding one show.
void storeOneShow()
{
    DataStack::setupAutoMigratingCoreDataStack();
    DataStack::saveWithBlockAndWait(
        [](const auto& context) { Show::DS_createInContext(context)->setValueForKey("title", "kept"); });
    DataStack::cleanUp();
}

TEST(DataStackStoreFaultTest, AStoreThatCannotBeWrittenIsSaidAndLeftWhereItIs)
{
    struct Case {
        const char* name;
        bool folder; // the folder refuses, not the file
        const char* cause;
    };
    const Case cases[] = {
        {"an unwritable file", false, "the file refuses writing ("},
        {"an unwritable folder", true, "its folder "},
    };
    registerModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = storePath();
        Foundation::FileManager::defaultManager().removeItemAtPath(folderOf(path));
        storeOneShow();
        const std::vector<std::string> before = filesIn(folderOf(path));
        const auto bytes = Foundation::FileManager::defaultManager().contentsAtPath(path);

        std::vector<Foundation::ErrorPtr> errors;
        struct Target : Foundation::Object {};
        DataStack::setErrorHandlerTarget(
            std::make_shared<Target>(),
            [&](Foundation::Object&, const Foundation::ErrorPtr& e) { errors.push_back(e); });
        {
            Testing::UnwritablePath locked(c.folder ? folderOf(path) : path);
            if (!locked)
                GTEST_SKIP() << locked.why();
            Testing::LogCapture log;
            DataStack::setupAutoMigratingCoreDataStack();
            EXPECT_FALSE(DataStackStore::DS_defaultPersistentStore());
            std::optional<CoreData::StoreFault> fault = DataStack::storeFault();
            ASSERT_TRUE(fault);
            EXPECT_EQ(fault->kind, CoreData::StoreFault::Kind::CannotWrite);
            EXPECT_EQ(fault->path, path);
            EXPECT_THAT(fault->cause, HasSubstr(c.cause));
            EXPECT_THAT(fault->sentence(), HasSubstr("the store " + path + " cannot be written: "));
            EXPECT_EQ(errors.size(), 1u) << "not tried again";
            EXPECT_FALSE(DataStack::storeStartedAnew());
            EXPECT_FALSE(log.contains("moved"));
            DataStack::cleanUp();
        }
        EXPECT_EQ(filesIn(folderOf(path)), before) << "nothing moved aside, nothing left beside it";
        EXPECT_EQ(Foundation::FileManager::defaultManager().contentsAtPath(path), bytes);

        // Once it can be written, it is the store it was.
        DataStack::setErrorHandlerTarget(nullptr, nullptr);
        DataStack::setupAutoMigratingCoreDataStack();
        EXPECT_FALSE(DataStack::storeFault());
        EXPECT_EQ(Show::DS_countOfEntities(), 1u);
        DataStack::cleanUp();
    }
}

// A save the device has no room for fails, is said with its cause, and leaves the store as the
// last save that worked left it.
TEST(DataStackStoreFaultTest, ASaveWithNoRoomLeftFailsSaysWhyAndMovesNothingAside)
{
    registerModel();
    storeOneShow();
    const std::string path = storePath();
    DataStack::setupAutoMigratingCoreDataStack();
    std::optional<bool> saved;
    {
        Testing::FileSizeLimit limit(256 * 1024);
        DataStack::saveWithBlock(
            [](const auto& context) {
                for (int i = 0; i < 400; ++i)
                    Show::DS_createInContext(context)->setValueForKey("title", std::string(2000, 'x'));
            },
            [&](bool ok, const Foundation::ErrorPtr&) { saved = ok; });
        Foundation::RunLoop::main().runUntil([&] { return saved.has_value(); }, std::chrono::seconds(20));
    }
    ASSERT_TRUE(saved);
    EXPECT_FALSE(*saved);
    std::optional<CoreData::StoreFault> fault = DataStack::storeFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, CoreData::StoreFault::Kind::NoRoom);
    EXPECT_THAT(fault->sentence(),
                HasSubstr("the store " + path + " cannot be written: it may grow no further"));
    DataStack::cleanUp();
    EXPECT_EQ(filesIn(folderOf(path)), std::vector<std::string>{"Storage.sqlite"});
    EXPECT_EQ(storedCount("Show"), 1);
}

} // namespace DataStackStoreFaultTesting
