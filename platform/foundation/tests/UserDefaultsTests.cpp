#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "testing/ChildProcess.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace Foundation;
using namespace std::string_literals;

namespace {

std::string defaultsPath()
{
    return Sandbox::preferencesDirectory() + "/ru.kelmora.Kelmora.plist";
}

Dictionary fileContents()
{
    auto plist = PropertyList::fromFile(defaultsPath());
    return plist ? plist->dictionary() : Dictionary();
}

// Runs `body` in a child process that ends with _exit(0) (no destructors, no unsaved work
// written on the way out) and waits for it.
void inChildProcess(const std::function<void()>& body)
{
    Testing::ChildEnd end = Testing::ChildProcess::fork(body).finish();
    ASSERT_EQ(end.status, 0);
}

struct GetterCase {
    const char* name;
    Value stored;
    std::optional<std::string> string;
    bool boolValue;
    int64_t integer;
    double real;
};

TEST(UserDefaultsTest, TypedGettersConvertAsThePlatformDoes)
{
    auto defaults = UserDefaults::standardUserDefaults();
    const GetterCase cases[] = {
        {"text number", Value("42abc"), "42abc", true, 42, 42.0},
        {"text yes", Value("YES"), "YES", true, 0, 0.0},
        {"text no", Value("no"), "no", false, 0, 0.0},
        {"integer", Value(7), "7", true, 7, 7.0},
        {"zero", Value(0), "0", false, 0, 0.0},
        {"real", Value(2.5), "2.5", true, 2, 2.5},
        {"boolean", Value(true), "1", true, 1, 1.0},
        {"array", Value(Array{Value(1)}), std::nullopt, false, 0, 0.0},
        {"dictionary", Value(Dictionary{{"a", Value(1)}}), std::nullopt, false, 0, 0.0},
        {"data", Value(Data::fromString("1")), std::nullopt, false, 0, 0.0},
        {"date", Value(Date(1700000000.0)), std::nullopt, false, 0, 0.0},
        {"absent", Value(), std::nullopt, false, 0, 0.0},
    };
    for (const auto& c : cases) {
        defaults->setObject(c.stored, c.name);
        EXPECT_EQ(defaults->stringForKey(c.name), c.string) << c.name;
        EXPECT_EQ(defaults->boolForKey(c.name), c.boolValue) << c.name;
        EXPECT_EQ(defaults->integerForKey(c.name), c.integer) << c.name;
        EXPECT_EQ(defaults->doubleForKey(c.name), c.real) << c.name;
        EXPECT_EQ(defaults->floatForKey(c.name), float(c.real)) << c.name;
        EXPECT_EQ(defaults->arrayForKey(c.name).has_value(), c.stored.isArray()) << c.name;
        EXPECT_EQ(defaults->dictionaryForKey(c.name).has_value(), c.stored.isDictionary()) << c.name;
        EXPECT_EQ(defaults->dataForKey(c.name).has_value(), c.stored.isData()) << c.name;
        EXPECT_EQ(defaults->objectForKey(c.name), c.stored) << c.name;
    }
    defaults->setInteger(-5, "setInteger");
    defaults->setDouble(0.25, "setDouble");
    defaults->setFloat(1.5f, "setFloat");
    defaults->setBool(true, "setBool");
    EXPECT_EQ(defaults->integerForKey("setInteger"), -5);
    EXPECT_EQ(defaults->doubleForKey("setDouble"), 0.25);
    EXPECT_EQ(defaults->floatForKey("setFloat"), 1.5f);
    EXPECT_TRUE(defaults->objectForKey("setBool").isBool());
    defaults->setObject(Value(), "setBool");
    EXPECT_TRUE(defaults->objectForKey("setBool").isNull());
}

TEST(UserDefaultsTest, ValuesSurviveARestartOfTheProcess)
{
    Dictionary settings{{"srv", Value("http://127.0.0.1:8080")},
                        {"stat_2", Value(true)},
                        {"ids", Value(Array{Value(1), Value("два")})}};
    inChildProcess([&] {
        auto defaults = UserDefaults::standardUserDefaults();
        defaults->setObject(Value(settings), "kSettingsKey");
        defaults->setBool(true, "kIsSettingsReceived");
        defaults->setObject(Value(Date(1700000000.5)), "last_clean_date");
        defaults->setObject(Value("not synchronized yet"), "first");
        defaults->synchronize();
        defaults->setObject(Value("lost"), "unsaved");
    });
    auto defaults = std::make_shared<UserDefaults>();
    EXPECT_EQ(defaults->dictionaryForKey("kSettingsKey"), settings);
    EXPECT_TRUE(defaults->boolForKey("kIsSettingsReceived"));
    EXPECT_EQ(defaults->objectForKey("last_clean_date"), Value(Date(1700000000.5)));
    EXPECT_EQ(defaults->stringForKey("first"), "not synchronized yet");
    // Changes made after the last synchronize die with the process, as on the phone.
    EXPECT_FALSE(defaults->objectForKey("unsaved"));
}

TEST(UserDefaultsTest, AProcessKilledWhileWritingLeavesTheOldFileWhole)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value("old"), "state");
    ASSERT_TRUE(defaults->synchronize());

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Testing::ChildProcess child = Testing::ChildProcess::fork([&] {
        UserDefaults::setBeforeReplaceHookForTesting([&](const std::string& temporaryPath) {
            std::string message = temporaryPath + "\n";
            (void)!::write(fds[1], message.data(), message.size());
            for (;;)
                ::pause();
        });
        defaults->setObject(Value("new"), "state");
        defaults->setObject(Value(std::string(100000, 'x')), "bulk");
        defaults->synchronize();
        ::_exit(1);
    });
    ASSERT_TRUE(child.started());
    ::close(fds[1]);
    std::string temporaryPath;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        temporaryPath += c;
    ::close(fds[0]);
    ::kill(child.pid(), SIGKILL);
    ASSERT_EQ(child.finish().signal, SIGKILL);

    // The child had written the whole new file beside the old one when it died.
    ASSERT_FALSE(temporaryPath.empty());
    EXPECT_NE(temporaryPath, defaultsPath());
    auto written = PropertyList::fromFile(temporaryPath);
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["state"].string(), "new");
    Dictionary onDisk = fileContents();
    EXPECT_EQ(onDisk["state"].string(), "old");
    EXPECT_FALSE(onDisk.contains("bulk"));

    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->stringForKey("state"), "old");
}

TEST(UserDefaultsTest, EveryDefaultsObjectOfTheApplicationSharesOneStore)
{
    auto standard = UserDefaults::standardUserDefaults();
    auto own = std::make_shared<UserDefaults>();
    standard->setObject(Value("from standard"), "a");
    own->setInteger(3, "b");
    EXPECT_EQ(own->stringForKey("a"), "from standard");
    EXPECT_EQ(standard->integerForKey("b"), 3);
    own->removeObjectForKey("a");
    EXPECT_FALSE(standard->objectForKey("a"));

    UserDefaults::resetStandardUserDefaults();
    auto again = UserDefaults::standardUserDefaults();
    EXPECT_NE(again, standard);
    EXPECT_EQ(again->integerForKey("b"), 3);
    // Resetting the shared object synchronizes it.
    EXPECT_EQ(fileContents()["b"], Value(3));
}

TEST(UserDefaultsTest, SynchronizeTakesInAnotherProcessesWritesAndKeepsItsOwnChanges)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value("mine"), "shared");
    defaults->setObject(Value("kept"), "untouched");
    ASSERT_TRUE(defaults->synchronize());
    defaults->setObject(Value("local change"), "local");
    defaults->removeObjectForKey("untouched");

    inChildProcess([] {
        auto other = std::make_shared<UserDefaults>();
        other->setObject(Value("theirs"), "shared");
        other->setObject(Value("from child"), "child");
        other->synchronize();
    });
    ASSERT_TRUE(defaults->synchronize());
    for (const Dictionary& seen : {defaults->dictionaryRepresentation(), fileContents()}) {
        EXPECT_EQ(seen["shared"].string(), "theirs");
        EXPECT_EQ(seen["child"].string(), "from child");
        EXPECT_EQ(seen["local"].string(), "local change");
        EXPECT_FALSE(seen.contains("untouched"));
    }
}

TEST(UserDefaultsTest, RegisteredDefaultsAnswerOnlyWhatTheApplicationHasNotStored)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->registerDefaults({{"interval", Value(30)}, {"name", Value("registered")}});
    defaults->registerDefaults({{"interval", Value(60)}});
    EXPECT_EQ(defaults->integerForKey("interval"), 60);
    defaults->setInteger(5, "interval");
    EXPECT_EQ(defaults->integerForKey("interval"), 5);
    Dictionary all = defaults->dictionaryRepresentation();
    EXPECT_EQ(all["interval"], Value(5));
    EXPECT_EQ(all["name"].string(), "registered");
    defaults->removeObjectForKey("interval");
    EXPECT_EQ(defaults->integerForKey("interval"), 60);

    ASSERT_TRUE(defaults->synchronize());
    EXPECT_FALSE(fileContents().contains("name"));

    Locale::setPreferredLanguages({"en", "ru"});
    EXPECT_EQ(defaults->arrayForKey("AppleLanguages"), (Array{Value("en"), Value("ru")}));
    defaults->registerDefaults({{"AppleLanguages", Value(Array{Value("de")})}});
    EXPECT_EQ(defaults->arrayForKey("AppleLanguages")->front().string(), "en");
}

TEST(UserDefaultsTest, ValuesAPropertyListCannotHoldAreRefusedAndTheOldValueStays)
{
    Testing::LogCapture logs;
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value(Dictionary{{"srv", Value("old")}}), "kSettingsKey");
    const Value refused[] = {
        Value(Dictionary{{"srv", Value("new")}, {"banner", Value()}}),
        Value(Array{Value(1), Value()}),
        Value(std::make_shared<Object>()),
        Value(Decimal::notANumber()),
    };
    for (const auto& value : refused) {
        logs.clear();
        defaults->setObject(value, "kSettingsKey");
        EXPECT_EQ(defaults->dictionaryForKey("kSettingsKey"), (Dictionary{{"srv", Value("old")}}));
        EXPECT_TRUE(logs.contains("non-property-list object")) << value.description();
        EXPECT_TRUE(logs.contains("kSettingsKey"));
    }
    EXPECT_TRUE(defaults->synchronize());
}

TEST(UserDefaultsTest, TextHoldingANulSurvivesARestartAndTextThatIsNoUTF8IsRefused)
{
    Value text("a\0b"s);
    Value nested(Dictionary{{"k\0"s, Value(Array{Value("\0"s), Value("серия\0"s)})}});
    inChildProcess([&] {
        auto defaults = UserDefaults::standardUserDefaults();
        defaults->setObject(text, "text");
        defaults->setObject(nested, "nested\0key"s);
        defaults->synchronize();
    });
    Testing::LogCapture logs;
    auto defaults = std::make_shared<UserDefaults>();
    EXPECT_EQ(defaults->objectForKey("text"), text);
    EXPECT_EQ(defaults->objectForKey("nested\0key"s), nested);

    defaults->setObject(Value("old"), "name");
    for (const Value& broken : {Value("\xC0\x80"s), Value(Array{Value("ok"), Value("\xFF"s)}),
                                Value(Dictionary{{"\xED\xA0\x80"s, Value(1)}})}) {
        logs.clear();
        defaults->setObject(broken, "name");
        EXPECT_EQ(defaults->stringForKey("name"), "old");
        EXPECT_TRUE(logs.contains("non-property-list object"));
    }
    defaults->setObject(Value(1), "\xFF"s);
    EXPECT_FALSE(defaults->objectForKey("\xFF"s));
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(fileContents()["name"].string(), "old");
}

TEST(UserDefaultsTest, APreferencesFileWithANulInAnXMLStringReadsAsEmptyWithoutAborting)
{
    std::filesystem::create_directories(Sandbox::preferencesDirectory());
    ASSERT_TRUE(Data::fromString("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>srv</key>"
                                 "<string>http://a\0b</string></dict></plist>"s)
                    .writeToFile(defaultsPath(), false));
    auto defaults = UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults->objectForKey("srv"));
    defaults->setObject(Value("http://127.0.0.1"), "srv");
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(fileContents()["srv"].string(), "http://127.0.0.1");
}

// A preferences file that is there and cannot be read is kept aside, never written over, and
// said in one line; the values start from the defaults, as on a first launch.
TEST(UserDefaultsTest, AnUnreadablePreferencesFileIsMovedAsideSaidOnceAndTheValuesStartAnew)
{
    std::filesystem::create_directories(Sandbox::preferencesDirectory());
    const Data damaged = Data::fromString("bplist00\x93\x11\xfe garbage"s);
    ASSERT_TRUE(damaged.writeToFile(defaultsPath(), false));
    Testing::LogCapture log;
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->registerDefaults(Dictionary{{"volume", Value(5)}});
    EXPECT_EQ(defaults->integerForKey("volume"), 5);
    EXPECT_FALSE(defaults->objectForKey("srv"));

    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(Sandbox::preferencesDirectory()))
        if (entry.path().filename().string().starts_with("ru.kelmora.Kelmora.broken-"))
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(aside.front().ends_with(".plist")) << aside.front();
    EXPECT_EQ(Data::contentsOfFile(aside.front()), damaged);
    ASSERT_EQ(log.count("could not be read"), 1u);
    EXPECT_TRUE(log.contains("UserDefaults: the preferences file " + defaultsPath() +
                             " could not be read: moved it aside to " + aside.front()));

    defaults->setObject(Value("http://127.0.0.1"), "srv");
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(fileContents()["srv"].string(), "http://127.0.0.1");
    EXPECT_EQ(Data::contentsOfFile(aside.front()), damaged);
    EXPECT_EQ(log.count("could not be read"), 1u);
}

TEST(UserDefaultsTest, SynchronizeWritesOnlyWhenAValueChangedSinceTheLastWrite)
{
    int writes = 0;
    UserDefaults::setBeforeReplaceHookForTesting([&](const std::string&) { ++writes; });
    auto defaults = UserDefaults::standardUserDefaults();
    Dictionary settings;
    for (int i = 0; i < 500; ++i)
        settings.set("setting" + std::to_string(i), Value(Array{Value(i), Value("текст")}));
    defaults->setObject(Value(settings), "kSettingsKey");
    for (int i = 0; i < 300; ++i)
        defaults->setInteger(i, "key" + std::to_string(i));
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(writes, 1);

    struct Step {
        const char* name;
        std::function<void()> change;
        bool writes;
    };
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"the same settings again", [&] { defaults->setObject(Value(settings), "kSettingsKey"); }, false},
        {"the same number again", [&] { defaults->setInteger(5, "key5"); }, false},
        {"removing a key that is not there", [&] { defaults->removeObjectForKey("absent"); }, false},
        {"YES where 1 was", [&] { defaults->setBool(true, "key1"); }, true},
        {"a new text", [&] { defaults->setObject(Value("changed"), "key7"); }, true},
        {"a new key", [&] { defaults->setObject(Value(Array{Value(Data::fromString("x"))}), "added"); },
         true},
        {"removing a key", [&] { defaults->removeObjectForKey("key8"); }, true},
    };
    for (const auto& step : steps) {
        writes = 0;
        step.change();
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_EQ(writes, step.writes ? 1 : 0) << step.name;
    }
    UserDefaults::setBeforeReplaceHookForTesting({});

    // Each write holds every value, however little of it was encoded anew.
    Dictionary onDisk = fileContents();
    EXPECT_EQ(onDisk.size(), 301u);
    EXPECT_EQ(onDisk["kSettingsKey"], Value(settings));
    EXPECT_TRUE(onDisk["key1"].isBool());
    EXPECT_EQ(onDisk["key7"].string(), "changed");
    EXPECT_EQ(onDisk["key299"], Value(299));
    EXPECT_EQ(onDisk["added"], defaults->objectForKey("added"));
    EXPECT_FALSE(onDisk.contains("key8"));
}

TEST(UserDefaultsTest, ConcurrentWritersLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            auto defaults = t % 2 ? UserDefaults::standardUserDefaults() : std::make_shared<UserDefaults>();
            for (int i = 0; i < 50; ++i) {
                defaults->setInteger(i, "thread" + std::to_string(t) + "." + std::to_string(i));
                if (i % 10 == 0) {
                    EXPECT_TRUE(defaults->synchronize());
                }
            }
            EXPECT_TRUE(defaults->synchronize());
        });
    }
    for (auto& thread : threads)
        thread.join();
    Dictionary onDisk = fileContents();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(onDisk["thread" + std::to_string(t) + "." + std::to_string(i)], Value(i));
}

} // namespace
