#include "DataStackTestSupport.h"

#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/KeyedFetchOrCreate.h"
#include "platform/coredata/FetchedResultsController.h"
#include "platform/foundation/Thread.h"

using namespace DataStackTest;
using CoreData::Predicate;
using CoreData::SortDescriptor;

namespace {

// Shows 1..4: titles and ratings chosen so that sorting by two keys matters.
class FinderTest : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        blockSave([](const auto& context) {
            insertShow(context, 1, "Alpha", 5);
            insertShow(context, 2, "Beta", 7);
            insertShow(context, 3, "Beta", 9);
            insertShow(context, 4, "Gamma", 7);
        });
    }

    template <class Objects> static std::vector<int> ids(const Objects& shows)
    {
        std::vector<int> out;
        for (const auto& show : shows)
            out.push_back(show->valueForKey("backendId").intValue());
        return out;
    }
};

} // namespace

TEST_F(FinderTest, FindersAnswerTheMatchesInTheirOrder)
{
    auto context = DataStackContext::DS_defaultContext();
    struct Case {
        const char* name;
        std::vector<int> found;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"all", ids(Show::DS_findAll()), {1, 2, 3, 4}},
        {"two keys descending", ids(Show::DS_findAllSortedBy("title,rating", false)), {4, 3, 2, 1}},
        {"two keys ascending", ids(Show::DS_findAllSortedBy("title,rating", true, context)), {1, 2, 3, 4}},
        {"sorted matches",
         ids(Show::DS_findAllSortedBy("rating", false, Predicate::predicateWithFormat("rating >= %d", 7))),
         {3, 2, 4}},
        {"with predicate",
         ids(Show::DS_findAllWithPredicate(Predicate::predicateWithFormat("title == %@", "Beta"))),
         {2, 3}},
        {"by attribute", ids(Show::DS_findByAttribute("rating", 7)), {2, 4}},
        {"by attribute ordered", ids(Show::DS_findByAttribute("rating", 7, "title", false, context)), {4, 2}},
        {"first by attribute", ids(std::vector{Show::DS_findFirstByAttribute("title", "Beta")}), {2}},
        {"first ordered", ids(std::vector{Show::DS_findFirstOrderedByAttribute("rating", false)}), {3}},
        {"first match sorted",
         ids(std::vector{
             Show::DS_findFirstWithPredicate(Predicate::predicateWithFormat("rating == 7"), "title", false)}),
         {4}},
        {"first with attributes",
         ids(std::vector{Show::DS_findFirstWithPredicate(showWithId(3), std::vector<std::string>{"title"})}),
         {3}},
        {"first of all", ids(std::vector{Show::DS_findFirstInContext(context)}), {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.name;

    EXPECT_FALSE(Show::DS_findFirstByAttribute("title", "Delta"));
    EXPECT_FALSE(Show::fetchOneObjectWithPredicate(showWithId(99)));
    EXPECT_FALSE(
        Show::DS_findFirstWithPredicate(showWithId(1), std::shared_ptr<CoreData::ManagedObjectContext>()));
    EXPECT_EQ(Show::DS_countOfEntities(), 4u);
    EXPECT_EQ(Show::DS_countOfEntitiesWithPredicate(Predicate::predicateWithFormat("rating == 7")), 2u);
    EXPECT_EQ(Show::DS_numberOfEntities(), Value(4u));
    EXPECT_TRUE(Show::DS_hasAtLeastOneEntity());
    EXPECT_FALSE(Genre::DS_hasAtLeastOneEntity());
    EXPECT_EQ(Show::DS_aggregateOperation("sum:", "rating", std::nullopt), Value(int32_t(28)));
    EXPECT_EQ(
        Show::DS_aggregateOperation("max:", "rating", Predicate::predicateWithFormat("title == 'Beta'")),
        Value(int32_t(9)));
    EXPECT_EQ(Show::DS_aggregateOperation("min:", "title", std::nullopt), Value("Alpha"));
}

TEST_F(FinderTest, RequestsCarryTheirPredicateOrderLimitAndBatchSize)
{
    auto where = Show::DS_requestAllWhere("title", "Beta");
    ASSERT_TRUE(where->predicate());
    EXPECT_EQ(where->predicate()->predicateFormat(), "title == \"Beta\"");
    EXPECT_EQ(where->entityName(), "Show");

    auto sorted = Show::DS_requestAllSortedBy("title, rating", false);
    ASSERT_EQ(sorted->sortDescriptors().size(), 2u);
    EXPECT_EQ(sorted->sortDescriptors()[1].key(), " rating"); // split exactly at the comma
    EXPECT_FALSE(sorted->sortDescriptors()[0].ascending());
    EXPECT_EQ(sorted->fetchBatchSize(), 20u);
    EXPECT_EQ(Show::DS_requestFirstByAttribute("title", "Beta")->fetchLimit(), 1u);

    auto request = Show::DS_requestAll();
    EXPECT_EQ(request->fetchLimit(), 0u);
    EXPECT_EQ(Show::DS_executeFetchRequestAndReturnFirstObject(request)->backendId(), 1);
    EXPECT_EQ(request->fetchLimit(), 1u);

    auto properties = Show::DS_propertiesNamed(std::vector<std::string>{"title", "missing", "backendId"});
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0]->name, "title");
    EXPECT_EQ(properties[1]->name, "backendId");
    EXPECT_TRUE(Show::DS_propertiesNamed(std::nullopt).empty());
    auto descending = Show::DS_descendingSortDescriptors({"title", "rating"});
    EXPECT_EQ(descending, (std::vector{SortDescriptor("title", false), SortDescriptor("rating", false)}));
}

TEST_F(FinderTest, FetchOrCreateInsertsOneObjectOnlyWhenNothingMatches)
{
    auto context = DataStackContext::DS_defaultContext();
    auto existing = Show::fetchOrCreateOneObjectWithPredicate(showWithId(2), context);
    EXPECT_EQ(existing->title(), "Beta");
    EXPECT_FALSE(context->hasChanges());

    auto created = Show::fetchOrCreateOneObjectWithPredicate(showWithId(50), context);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isInserted());
    EXPECT_TRUE(created->valueForKey("title").isNull());
    EXPECT_EQ(context->insertedObjects().size(), 1u);
    EXPECT_EQ(created->managedObjectContext(), context);
}

TEST_F(FinderTest, ObjectsAreCreatedDeletedAndMovedBetweenContexts)
{
    auto context = DataStackContext::DS_defaultContext();
    auto genre = Genre::DS_createEntity();
    EXPECT_EQ(genre->managedObjectContext(), context);
    EXPECT_EQ(Genre::DS_entityName(), "Genre");
    EXPECT_EQ(Genre::DS_entityDescription()->name(), "Genre");
    EXPECT_TRUE(Show::DS_deleteAllMatchingPredicate(Predicate::predicateWithFormat("rating == 7")));
    EXPECT_TRUE(Show::DS_deleteEntity(Show::DS_findFirstByAttribute("backendId", 1)));
    DataStackSaves::DS_saveToPersistentStoreAndWait(context);
    EXPECT_EQ(storedCount("Show"), 1);
    EXPECT_EQ(storedCount("Genre"), 1);

    auto show = Show::DS_findFirst();
    std::shared_ptr<Show> moved;
    auto thread = Foundation::Thread::detachNewThread([&] { moved = Show::DS_inThreadContext(show); });
    ASSERT_TRUE(runMainUntil([&] { return thread->isFinished(); }));
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->managedObjectContext(), context);
    EXPECT_EQ(moved->objectID()->primaryKey(), show->objectID()->primaryKey());

    DataStack::saveWithBlockAndWait([](const auto& local) { Show::DS_truncateAllInContext(local); });
    EXPECT_EQ(storedCount("Show"), 0);
    std::vector<Foundation::ErrorPtr> errors;
    struct Target : Foundation::Object {};
    DataStack::setErrorHandlerTarget(
        std::make_shared<Target>(),
        [&](Foundation::Object&, const Foundation::ErrorPtr& e) { errors.push_back(e); });
    EXPECT_FALSE(Show::DS_inContext(show, DataStackContext::DS_context()));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FinderTest, TheApplicationsControllersComeFetchedOnTheDefaultContext)
{
    auto controller = Show::newFetchedResultsControllerWithPredicate(
        Predicate::predicateWithFormat("rating == 7"), "", SortDescriptor("title", false));
    EXPECT_EQ(controller->managedObjectContext(), DataStackContext::DS_defaultContext());
    EXPECT_EQ(controller->fetchRequest()->sortDescriptors(), std::vector{SortDescriptor("title", false)});
    EXPECT_EQ(controller->fetchRequest()->fetchBatchSize(), 20u);
    EXPECT_TRUE(controller->cacheName().empty());
    EXPECT_FALSE(controller->delegate());
    EXPECT_EQ(ids(controller->fetchedObjects()), (std::vector{4, 2}));
    EXPECT_TRUE(Show::newFetchedResultsControllerWithPredicate(std::nullopt, "", std::nullopt)
                    ->fetchRequest()
                    ->sortDescriptors()
                    .empty());

    // Sections by a key path; the caller's descriptors may change afterwards.
    std::vector<SortDescriptor> sorts{SortDescriptor("title", true), SortDescriptor("rating", false)};
    auto grouped = Show::Dovan_fetchAllGroupedBy("title", std::nullopt, sorts, nullptr);
    sorts.clear();
    ASSERT_EQ(grouped->sections().size(), 3u);
    EXPECT_EQ(grouped->sections()[1].name, "Beta");
    EXPECT_EQ(ids(grouped->sections()[1].objects), (std::vector{3, 2}));
    EXPECT_EQ(grouped->fetchRequest()->sortDescriptors().size(), 2u);
    EXPECT_EQ(grouped->fetchRequest()->fetchBatchSize(), 20u);

    auto cached = Show::DS_fetchController(Show::DS_requestAll(), nullptr, true, "",
                                           DataStackContext::DS_defaultContext());
    EXPECT_EQ(cached->cacheName(), "DataStack-Cache-Show");
    EXPECT_TRUE(cached->fetchedObjects().empty());
    auto all = Show::DS_fetchAllSortedBy("rating", true, std::nullopt, "rating");
    EXPECT_EQ(all->sections().size(), 3u);
}

// A list's rows get, window by window, exactly the objects the one-row fetch-or-create gives
// them: the first stored match of a key in scope (not a row of the key out of scope), a new
// object, and for a key met again the object its first row got, within a window and across.
TEST_F(FinderTest, KeyedFetchOrCreateGivesEachRowTheObjectTheOneRowFetchGives)
{
    blockSave([](const auto& context) {
        insertShow(context, 2, "Second two");
        insertShow(context, 5, "Other type")->setValueForKey("type", 2);
    });
    std::vector<int64_t> keys{2, 5, 7, 7, 1};
    for (int id = 1000; id < 1300; ++id)
        keys.push_back(id);
    for (int64_t id : {7, 3, 1299, 2})
        keys.push_back(id);
    const size_t mislisted = keys.size() - 1; // asked for with a key other than its listed one

    // Per row: the title of a stored object, or "new" and the first row given the same new object.
    using Rows = std::vector<std::string>;
    auto rows = [&](const std::function<DS::Object(const DS::Context&, size_t, int64_t)>& objectFor) {
        // Of the default context, on this (its) thread.
        auto context = CoreData::ManagedObjectContext::create(CoreData::ConcurrencyType::Confinement);
        context->setParentContext(DataStackContext::DS_defaultContext());
        Rows out;
        std::vector<DS::Object> given;
        for (size_t row = 0; row < keys.size(); ++row) {
            int64_t key = row == mislisted ? 4 : keys[row];
            auto object = objectFor(context, row, key);
            if (!object->isInserted()) {
                out.push_back(object->valueForKey("title").stringValue());
                continue;
            }
            size_t first = size_t(std::find(given.begin(), given.end(), object) - given.begin());
            out.push_back("new " + std::to_string(first == given.size() ? row : first));
            given.resize(row + 1);
            given[row] = object;
            object->setValueForKey("backendId", key);
            object->setValueForKey("type", 1);
        }
        return out;
    };
    Rows oneByOne = rows([](const DS::Context& context, size_t, int64_t key) -> DS::Object {
        return Show::fetchOrCreateOneObjectWithPredicate(showWithId(int(key)), context);
    });
    std::optional<DS::KeyedFetchOrCreate> batch;
    Rows batched = rows([&](const DS::Context& context, size_t row, int64_t key) {
        if (!batch)
            batch.emplace(DS::entityClassOf<Show>(), "backendId", Predicate::predicateWithFormat("type == 1"), keys,
                          context);
        return batch->objectFor(row, key);
    });
    EXPECT_EQ(batched, oneByOne);
    EXPECT_EQ(Rows(oneByOne.begin(), oneByOne.begin() + 5), (Rows{"Beta", "new 1", "new 2", "new 2", "Alpha"}));
    EXPECT_EQ(Rows(oneByOne.end() - 4, oneByOne.end()), (Rows{"new 2", "Beta", "new 304", "Gamma"}));
}
