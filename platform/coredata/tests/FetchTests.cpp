#include "NestedFormat.h"
#include "StoreTestSupport.h"

#include <climits>

using namespace CoreDataTest;
using Foundation::Value;

namespace {

class FetchTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        context = rootContext(ConcurrencyType::Confinement);
        // Ratings 1..10, titles in reverse order of the ratings.
        for (int i = 1; i <= 10; ++i) {
            auto show = insertShow(*context, i, std::string(1, char('a' + 10 - i)), i);
            if (i % 2)
                show->setValueForKey("favorite", true);
        }
        ASSERT_TRUE(context->save());
    }

    std::shared_ptr<ManagedObjectContext> context;
};

std::vector<int> backendIds(const std::vector<std::shared_ptr<ManagedObject>>& objects)
{
    std::vector<int> out;
    for (const auto& o : objects)
        out.push_back(o->valueForKey("backendId").intValue());
    return out;
}

// Fetches every show in the order of `sorts`, whole and as faults in batches of 7, and expects
// the objects in the order the value comparison gives `all` (every show of the context).
void expectFetchedInOrder(ManagedObjectContext& context, const Foundation::Array& all,
                          const std::vector<SortDescriptor>& sorts)
{
    auto sorted = CoreData::sortedArray(all, sorts);
    for (size_t batchSize : {size_t(0), size_t(7)}) {
        FetchRequest request("Show");
        request.setSortDescriptors(sorts);
        request.setFetchBatchSize(batchSize);
        auto fetched = *context.fetchObjects(request);
        ASSERT_EQ(fetched.size(), sorted.size());
        for (size_t i = 0; i < fetched.size(); ++i)
            EXPECT_EQ(fetched[i], sorted[i].objectAs<ManagedObject>())
                << sorts[0].description() << ", batches of " << batchSize << ", row " << i;
    }
}
} // namespace

TEST_F(FetchTest, CountsLimitsAndOffsetsSeePendingChanges)
{
    auto child = childOf(context, ConcurrencyType::Confinement);
    insertShow(*child, 11, "new", 9);
    child->deleteObject(fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 10")).at(0));

    FetchRequest request("Show");
    request.setPredicate(Predicate::predicateWithFormat("rating > %d", 5));
    EXPECT_EQ(child->countForFetchRequest(request), 5u); // 6..9 and the new one
    request.setSortDescriptors({SortDescriptor("rating", false), SortDescriptor("backendId")});
    request.setFetchLimit(3);
    request.setFetchOffset(1);
    EXPECT_EQ(backendIds(*child->fetchObjects(request)), (std::vector<int>{11, 8, 7}));
    EXPECT_EQ(child->countForFetchRequest(request), 3u);

    FetchRequest unsorted("Show");
    unsorted.setFetchLimit(2);
    EXPECT_EQ(backendIds(*child->fetchObjects(unsorted)), (std::vector<int>{1, 2}));
    EXPECT_EQ(context->countForFetchRequest(FetchRequest("Show")), 10u) << "the parent saw nothing yet";
}

TEST_F(FetchTest, DictionaryResultsHoldTheSelectedProperties)
{
    auto season = context->insertNewObject("Season");
    season->setValueForKey("number", 2);
    season->setToOne("show", fetch(*context, "Show", Predicate::predicateWithFormat("backendId == 3")).at(0));
    ASSERT_TRUE(context->save());

    FetchRequest request("Show");
    request.setResultType(FetchRequest::ResultType::Dictionary);
    request.setPropertiesToFetch({"title", "favorite"});
    request.setPredicate(
        Predicate::predicateWithFormat("backendId IN %@", Foundation::Array{Value(1), Value(2)}));
    request.setSortDescriptors({SortDescriptor("backendId")});
    auto rows = context->executeFetchRequest(request);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], Value(Foundation::Dictionary{{"title", "j"}, {"favorite", true}}));
    EXPECT_EQ((*rows)[1], Value(Foundation::Dictionary{{"title", "i"}})) << "null values are left out";

    FetchRequest seasons("Season");
    seasons.setResultType(FetchRequest::ResultType::Dictionary);
    seasons.setPropertiesToFetch({"show"});
    auto id = (*context->executeFetchRequest(seasons)).at(0)["show"].objectAs<ManagedObjectID>();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->primaryKey(), fetch(*context, "Show", Predicate::predicateWithFormat("backendId == 3"))
                                    .at(0)
                                    ->objectID()
                                    ->primaryKey());
}

TEST_F(FetchTest, PredicatesAnswerTheSameFromTheStoreAndFromPendingObjects)
{
    auto drama = context->insertNewObject("Genre");
    drama->setValueForKey("backendId", 7);
    for (int id : {2, 4})
        drama->addToMany(
            "shows", fetch(*context, "Show", Predicate::predicateWithFormat("backendId == %d", id)).at(0));
    ASSERT_TRUE(context->save());

    const std::vector<std::pair<const char*, std::vector<int>>> cases{
        {"ANY genres.backendId == 7", {2, 4}},
        {"NONE genres.backendId == 7", {1, 3, 5, 6, 7, 8, 9, 10}},
        {"favorite == YES AND rating >= 5", {5, 7, 9}},
        {"title CONTAINS[cd] 'J' OR rating == 2", {1, 2}},
        {"(ANY genres.backendId == 7) AND rating > 2", {4}},
    };
    auto pending = childOf(context, ConcurrencyType::Confinement);
    // A pending link and a pending change make the child evaluate those rows in memory.
    auto childDrama = fetch(*pending, "Genre").at(0);
    childDrama->addToMany("shows",
                          fetch(*pending, "Show", Predicate::predicateWithFormat("backendId == 6")).at(0));
    fetch(*pending, "Show", Predicate::predicateWithFormat("backendId == 1"))
        .at(0)
        ->setValueForKey("rating", 20);
    for (const auto& [format, expected] : cases) {
        SCOPED_TRACE(format);
        auto predicate = Predicate::predicateWithFormat(format);
        EXPECT_EQ(backendIds(fetch(*context, "Show", predicate, {SortDescriptor("backendId")})), expected);
        std::vector<int> withPending;
        for (auto& show : fetch(*pending, "Show", predicate, {SortDescriptor("backendId")}))
            withPending.push_back(show->valueForKey("backendId").intValue());
        std::vector<int> inMemory;
        for (auto& show : fetch(*pending, "Show", std::nullopt, {SortDescriptor("backendId")}))
            if (predicate.evaluateWithObject(Value(show)))
                inMemory.push_back(show->valueForKey("backendId").intValue());
        EXPECT_EQ(withPending, inMemory);
    }
}

// Predicates nested deeper than SQLite's parser takes are evaluated in memory, with the same answer.
TEST_F(FetchTest, DeeplyNestedPredicatesAnswerAsInMemory)
{
    auto drama = context->insertNewObject("Genre");
    drama->setValueForKey("backendId", 7);
    drama->addToMany("shows",
                     fetch(*context, "Show", Predicate::predicateWithFormat("backendId == 2")).at(0));
    ASSERT_TRUE(context->save());

    const std::string formats[] = {
        // As deep as is still said in SQL, with the store's own nesting around the comparison.
        nestedFormat("rating > 1 AND (", "ANY genres.backendId == 7", ")", 16),
        nestedFormat("rating > 1 AND (favorite == YES OR ", "NOT (ANY genres.backendId == 7)", ")", 7),
        nestedFormat("NOT (", "rating > 5", ")", 48),
        nestedFormat("NOT (", "rating > 5", ")", 50),
        nestedFormat("NOT (", "ANY genres.backendId == 7", ")", 49),
        nestedFormat("rating > 1 AND (favorite == YES OR ", "ANY genres.backendId == 7", ")", 40),
        nestedFormat("rating > 1 AND (", "title CONTAINS[cd] 'J'", ")", 60),
    };
    auto all = fetch(*context, "Show", std::nullopt, {SortDescriptor("backendId")});
    for (const std::string& format : formats) {
        SCOPED_TRACE(format.substr(0, 80));
        auto predicate = Predicate::predicateWithFormat(format);
        std::vector<int> inMemory;
        for (auto& show : all)
            if (predicate.evaluateWithObject(Value(show)))
                inMemory.push_back(show->valueForKey("backendId").intValue());
        FetchRequest request("Show");
        request.setPredicate(predicate);
        request.setSortDescriptors({SortDescriptor("backendId")});
        Foundation::ErrorPtr error;
        auto found = context->fetchObjects(request, &error);
        ASSERT_TRUE(found) << (error ? error->localizedDescription() : "");
        EXPECT_EQ(backendIds(*found), inMemory);
        EXPECT_EQ(context->countForFetchRequest(request), inMemory.size());
    }
}

TEST_F(FetchTest, FetchOrCreateFindsObjectsInsertedEarlierInTheSameContext)
{
    auto child = childOf(context, ConcurrencyType::Confinement);
    auto fetchOrCreate = [&](int id) {
        FetchRequest request("Show");
        request.setPredicate(Predicate::predicateWithFormat("(backendId == %d) AND (favorite == NO)", id));
        request.setFetchLimit(1);
        auto found = *child->fetchObjects(request);
        if (!found.empty())
            return found[0];
        auto show = insertShow(*child, id, "x");
        show->setValueForKey("favorite", false);
        return show;
    };
    // Enough pending objects for the lookup to go through the index, and changes of the key.
    for (int round = 0; round < 2; ++round)
        for (int id = 100; id < 200; ++id)
            fetchOrCreate(id);
    fetchOrCreate(150)->setValueForKey("backendId", 500);
    EXPECT_EQ(fetchOrCreate(500)->valueForKey("backendId").intValue(), 500);
    fetchOrCreate(150);
    EXPECT_EQ(child->insertedObjects().size(), 101u);
    EXPECT_EQ(child->countForFetchRequest(FetchRequest("Show")), 111u);
}

// Membership tests over many pending rows go through the index value by value: rows whose key
// changed (after it was indexed, as a new row's default is), rows deleted and rows hidden by a
// nearer layer answer as evaluating the predicate on every object does.
TEST_F(FetchTest, MembershipAmongManyPendingRowsAnswersAsInMemory)
{
    auto parent = childOf(context, ConcurrencyType::Confinement);
    for (int id = 100; id < 160; ++id)
        insertShow(*parent, id, "p")->setValueForKey("favorite", id % 3 == 0);
    auto child = childOf(parent, ConcurrencyType::Confinement);
    for (int id = 200; id < 300; ++id) {
        auto show = child->insertNewObject("Show");
        // Indexed under its first key, then moved on to the next.
        show->setValueForKey("backendId", 0);
        fetch(*child, "Show", Predicate::predicateWithFormat("backendId IN {0, 1}"));
        show->setValueForKey("backendId", id);
        show->setValueForKey("favorite", id % 2 == 0);
    }
    fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 250"))
        .at(0)
        ->setValueForKey("backendId", 3);
    child->deleteObject(fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 251")).at(0));
    fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 120"))
        .at(0)
        ->setValueForKey("backendId", 121);
    child->deleteObject(fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 130")).at(0));

    const Foundation::Array ids{Value(0),   Value(2),   Value(3),   Value(120), Value(121),   Value(130),
                                Value(131), Value(250), Value(251), Value(252), Value(253.0), Value(299)};
    const std::vector<Predicate> cases{
        Predicate::predicateWithFormat("backendId IN %@", Value(ids)),
        Predicate::predicateWithFormat("(favorite == NO) AND (backendId IN %@)", Value(ids)),
        Predicate::predicateWithFormat("(backendId IN %@) AND (rating == 0)", Value(ids)),
        Predicate::predicateWithFormat("backendId IN {3, nil, 252}"),
    };
    for (const auto& predicate : cases) {
        SCOPED_TRACE(predicate.predicateFormat());
        std::vector<int> inMemory;
        for (auto& show : fetch(*child, "Show", std::nullopt, {SortDescriptor("backendId")}))
            if (predicate.evaluateWithObject(Value(show)))
                inMemory.push_back(show->valueForKey("backendId").intValue());
        EXPECT_FALSE(inMemory.empty());
        EXPECT_EQ(backendIds(fetch(*child, "Show", predicate, {SortDescriptor("backendId")})), inMemory);
    }
}

TEST_F(FetchTest, BatchedFetchesLoadObjectsABatchAtATime)
{
    auto reader = rootContext(ConcurrencyType::Confinement);
    FetchRequest request("Show");
    request.setSortDescriptors({SortDescriptor("title")});
    request.setFetchBatchSize(4);
    auto shows = *reader->fetchObjects(request);
    ASSERT_EQ(shows.size(), 10u);
    for (const auto& show : shows)
        EXPECT_TRUE(show->isFault());
    EXPECT_EQ(shows[5]->valueForKey("title").stringValue(), "f");
    EXPECT_TRUE(shows[0]->isFault());
    EXPECT_FALSE(shows[4]->isFault());
    EXPECT_FALSE(shows[7]->isFault());
    EXPECT_TRUE(shows[8]->isFault());
    EXPECT_EQ(titles(shows), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
}

TEST_F(FetchTest, ManyStringsSortAsTheDescriptorsOrderThem)
{
    // Enough rows for the fetch to sort by collation keys, with ties broken by the next key,
    // whether the strings come first or after another key, and whether the objects come whole
    // or as faults of batches.
    auto context = rootContext();
    context->performBlockAndWait([&] {
        const char* stems[] = {"Ёлки", "елки", "Яблоко", "apple", "Apple", "Жук", "Zebra", "Мир"};
        for (int i = 0; i < 48; ++i)
            insertShow(*context, i, std::string(stems[i % 8]) + (i % 3 ? " 1" : ""), i % 5);
        ASSERT_TRUE(context->save());
        Foundation::Array all;
        for (const auto& show : fetch(*context, "Show"))
            all.push_back(Value(show));
        const std::vector<SortDescriptor> orders[] = {
            {SortDescriptor("title", false), SortDescriptor("rating", true)},
            {SortDescriptor("rating", false), SortDescriptor("title", true)},
        };
        for (const auto& sorts : orders)
            expectFetchedInOrder(*context, all, sorts);
    });
}

TEST_F(FetchTest, StringsSharingLongBeginningsSortAsTheDescriptorsOrderThem)
{
    // Titles that agree for many bytes of their keys (and some wholly), titles differing only in
    // case or in a trailing space, empty and missing titles, and unsaved changes over saved rows:
    // the order is the one the descriptors give, ties going by the next descriptor and then the
    // row, whether the objects come whole or as faults of batches.
    auto context = rootContext();
    context->performBlockAndWait([&] {
        const std::string shared = "Звёздный Путь Остров Город Ночь ";
        const char* ends[] = {"Тайна",   "тайна", "Тайна ", "Dark", "dark 2",
                              "dark 10", "Ёж",    "Еж",     "",     "Тайна"};
        for (int i = 0; i < 120; ++i) {
            auto show = insertShow(*context, i, shared + ends[i % 10] + (i % 4 ? "" : " 1"), i % 3);
            if (i % 17 == 5)
                show->setValueForKey("title", Value());
            if (i % 23 == 7)
                show->setValueForKey("title", "");
        }
        for (int i = 0; i < 30; ++i)
            insertShow(*context, 200 + i, "Мир", i % 2);
        ASSERT_TRUE(context->save());
        // Unsaved: changed titles, a deleted row and new rows.
        auto saved = fetch(*context, "Show", Predicate::predicateWithFormat("backendId < %d", 12));
        saved[1]->setValueForKey("title", shared + "Аист");
        saved[2]->setValueForKey("title", Value());
        saved[3]->setValueForKey("title", "мир");
        context->deleteObject(saved[4]);
        insertShow(*context, 300, shared + "Dark", 1);
        insertShow(*context, 301, "Мир", 0);
        Foundation::Array all;
        for (const auto& show : fetch(*context, "Show"))
            all.push_back(Value(show));
        using Comparator = SortDescriptor::Comparator;
        const std::vector<SortDescriptor> orders[] = {
            {SortDescriptor("title")},
            {SortDescriptor("title", false)},
            {SortDescriptor("title", true, Comparator::LocalizedCaseInsensitiveCompare)},
            {SortDescriptor("title", false, Comparator::LocalizedCaseInsensitiveCompare),
             SortDescriptor("rating", false)},
            {SortDescriptor("rating"), SortDescriptor("title", false)},
        };
        for (const auto& sorts : orders)
            expectFetchedInOrder(*context, all, sorts);
    });
}

TEST_F(FetchTest, ManyIntegersSortAsTheDescriptorsOrderThem)
{
    // Enough rows for the fetch to compare first values as numbers, negative and extreme ones
    // among them, with ties broken by the title.
    auto context = rootContext();
    context->performBlockAndWait([&] {
        const int ratings[] = {0, -1, 1, 7, -7, INT32_MIN, INT32_MAX, 7, 256, -256};
        for (int i = 0; i < 40; ++i)
            insertShow(*context, i, std::string(1, char('a' + i % 7)), ratings[i % 10]);
        ASSERT_TRUE(context->save());
        Foundation::Array all;
        for (const auto& show : fetch(*context, "Show"))
            all.push_back(Value(show));
        for (bool ascending : {true, false}) {
            std::vector<SortDescriptor> sorts{SortDescriptor("rating", ascending), SortDescriptor("title")};
            auto fetched = fetch(*context, "Show", std::nullopt, sorts);
            auto sorted = CoreData::sortedArray(all, sorts);
            ASSERT_EQ(fetched.size(), sorted.size());
            for (size_t i = 0; i < fetched.size(); ++i) {
                auto expected = sorted[i].objectAs<ManagedObject>();
                EXPECT_EQ(fetched[i]->valueForKey("rating"), expected->valueForKey("rating")) << i;
                EXPECT_EQ(fetched[i]->valueForKey("title"), expected->valueForKey("title")) << i;
            }
        }
    });
}

TEST_F(FetchTest, SortedFetchesFollowTitlesChangedSinceTheLastOne)
{
    // Sorting the same titles again may reuse what was worked out for them; a changed title
    // takes its new place.
    auto context = rootContext();
    context->performBlockAndWait([&] {
        for (int i = 0; i < 40; ++i)
            insertShow(*context, 100 + i, "Мир " + std::to_string(i), 0);
        ASSERT_TRUE(context->save());
        FetchRequest request("Show");
        request.setPredicate(Predicate::predicateWithFormat("backendId >= %d", 100));
        request.setSortDescriptors({SortDescriptor("title")});
        request.setFetchBatchSize(8);
        auto before = *context->fetchObjects(request);
        ASSERT_EQ(before.size(), 40u);
        EXPECT_EQ(before[0]->valueForKey("title").stringValue(), "Мир 0");
        EXPECT_EQ(before[1]->valueForKey("title").stringValue(), "Мир 1");
        before[0]->setValueForKey("title", "Ёж");
        before[1]->setValueForKey("title", "Аист");
        ASSERT_TRUE(context->save());
        auto after = *context->fetchObjects(request);
        ASSERT_EQ(after.size(), 40u);
        EXPECT_EQ(after[0]->valueForKey("title").stringValue(), "Аист");
        EXPECT_EQ(after[1]->valueForKey("title").stringValue(), "Ёж");
        EXPECT_EQ(after[2]->valueForKey("title").stringValue(), "Мир 10");
    });
}
