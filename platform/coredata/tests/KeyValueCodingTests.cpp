#include "platform/coredata/KeyValueCoding.h"
#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"

#include "platform/runtime/Properties.h"

#include <gtest/gtest.h>

#include <map>

using CoreData::Predicate;
using CoreData::SortDescriptor;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

// Stands in for a managed object: attributes, to-one references and to-many arrays of references.
class Row : public Foundation::Object, public CoreData::KeyValueCoding {
public:
    std::map<std::string, Value, std::less<>> values;

    Value valueForKey(std::string_view key) const override
    {
        auto it = values.find(key);
        return it == values.end() ? Value() : it->second;
    }
};

std::shared_ptr<Row> row(std::initializer_list<std::pair<const std::string, Value>> values)
{
    auto r = std::make_shared<Row>();
    r->values = values;
    return r;
}

// The show -> season -> episode -> voice-over chain, linked both ways as the model links it.
struct Catalogue {
    std::shared_ptr<Row> show = row({{"backendId", 42}, {"title", "Ёлки"}});
    std::shared_ptr<Row> season = row({{"number", 2}});
    std::shared_ptr<Row> episode = row({{"episodeNumber", 5}});
    std::shared_ptr<Row> russian = row({{"languageName", "RU"}, {"isActive", true}});
    std::shared_ptr<Row> english = row({{"languageName", "EN"}, {"isActive", false}});

    Catalogue()
    {
        show->values["seasons"] = Array{Value(season)};
        season->values["artworks"] = Value(show);
        season->values["episodes"] = Array{Value(episode)};
        episode->values["season"] = Value(season);
        episode->values["languages"] = Array{Value(russian), Value(english)};
        russian->values["episode"] = Value(episode);
        english->values["episode"] = Value(episode);
    }
    ~Catalogue()
    {
        // Break the reference cycles.
        for (auto* r : {show.get(), season.get(), episode.get(), russian.get(), english.get()})
            r->values.clear();
    }
};

TEST(KeyValueCoding, KeyPathsWalkToOneRelationshipsAndCollectThroughToMany)
{
    Catalogue c;
    Value episode(c.episode);
    EXPECT_EQ(CoreData::valueForKeyPath(episode, "season.artworks.backendId"), Value(42));
    EXPECT_EQ(CoreData::valueForKeyPath(episode, "languages.languageName"), Value(Array{"RU", "EN"}));
    EXPECT_EQ(CoreData::valueForKeyPath(Value(c.show), "seasons.episodes.episodeNumber"),
              Value(Array{Value(Array{5})}));
    EXPECT_EQ(CoreData::valueForKeyPath(episode, "self"), episode);
    EXPECT_TRUE(CoreData::valueForKeyPath(episode, "season.missing.backendId").isNull());
    EXPECT_TRUE(CoreData::valueForKeyPath(Value(5), "anything").isNull());

    Value nested = Dictionary{{"season", Dictionary{{"number", 3}}}};
    EXPECT_EQ(CoreData::valueForKeyPath(nested, "season.number"), Value(3));
}

TEST(KeyValueCoding, PredicatesReadObjectsThroughKeyPathsAndAnyOverToMany)
{
    Catalogue c;
    Value episode(c.episode);
    struct {
        const char* format;
        bool expected;
    } cases[] = {
        {"season.artworks.backendId == 42", true},
        {"season.artworks.title CONTAINS[cd] 'елки'", true},
        {"season.number == 3", false},
        {"ANY languages.languageName == 'RU'", true},
        {"ANY languages.languageName == 'DE'", false},
        {"ANY languages.isActive == NO", true},
        {"ALL languages.isActive == YES", false},
        {"NONE languages.languageName ==[c] 'de'", true},
        // Without ANY the collection itself is compared, and a collection equals no single value.
        {"languages.languageName == 'RU'", false},
        {"languages.languageName CONTAINS 'EN'", true},
        {"season.artworks == nil", false},
        {"season.artworks != nil", true},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(Predicate::predicateWithFormat(tc.format).evaluateWithObject(episode), tc.expected)
            << tc.format;

    // SELF compares the object itself; IN finds it among references.
    EXPECT_TRUE(Predicate::predicateWithFormat("SELF IN %@", Array{Value(c.russian)})
                    .evaluateWithObject(Value(c.russian)));
    EXPECT_FALSE(
        Predicate::predicateWithFormat("SELF == %@", Value(c.english)).evaluateWithObject(Value(c.russian)));
    EXPECT_TRUE(Predicate::predicateWithFormat("episode == %@", Value(c.episode))
                    .evaluateWithObject(Value(c.russian)));

    Array active = CoreData::filteredArray(c.episode->values["languages"].array(),
                                           Predicate::predicateWithFormat("isActive == YES"));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].object(), c.russian);
}

// A plain object with run-time properties, as stored alerts are.
class TestAlert : public Foundation::Object {
public:
    TestAlert(int backendId, bool userRead) : backendId(backendId), userRead(userRead) {}
    std::string_view className() const override { return "TestAlert"; }
    int backendId;
    bool userRead;
};

TEST(KeyValueCoding, ObjectsWithoutKeyValueCodingAreReadThroughTheRuntime)
{
    Runtime::registerProperty("TestAlert", "backendId",
                              Runtime::getterOf<TestAlert>([](const TestAlert& a) { return a.backendId; }));
    Runtime::registerProperty("TestAlert", "userRead",
                              Runtime::getterOf<TestAlert>([](const TestAlert& a) { return a.userRead; }));
    Array alerts{Value(std::make_shared<TestAlert>(9, false)), Value(std::make_shared<TestAlert>(4, true)),
                 Value(std::make_shared<TestAlert>(6, false))};

    // The first unread alert: "userRead == %d" with 0, sorted by backendId ascending.
    Array unread = CoreData::sortedArray(
        CoreData::filteredArray(alerts, Predicate::predicateWithFormat("userRead == %d", 0)),
        {SortDescriptor("backendId", true)});
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_EQ(unread[0].objectAs<TestAlert>()->backendId, 6);
    EXPECT_EQ(unread[1].objectAs<TestAlert>()->backendId, 9);
    EXPECT_EQ(CoreData::filteredArray(alerts, Predicate::predicateWithFormat("backendId == %d", 4)).size(),
              1u);
    EXPECT_TRUE(CoreData::valueForKey(alerts[0], "unknownKey").isNull());
}

} // namespace
