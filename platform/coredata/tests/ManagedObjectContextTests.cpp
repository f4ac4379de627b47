#include "StoreTestSupport.h"

#include "platform/coredata/CoreDataErrors.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <set>
#include <thread>

using namespace CoreDataTest;
using Foundation::Value;

namespace {

class TestSeason : public CoreData::ManagedObject {
public:
    Value number() const { return valueForKey("number"); }
    void setNumber(const Value& v) { setValueForKey("number", v); }
    std::shared_ptr<ManagedObject> show() const { return toOneObject("show"); }
    void setShow(const std::shared_ptr<ManagedObject>& s) { setToOne("show", s); }
};

const auto s_season = Runtime::registerClass(CoreData::ManagedObject::classDescription<TestSeason>("Season"));

} // namespace

TEST_F(StoreTest, SaveChainReachesTheFileOnlyWithTheRootSave)
{
    auto root = rootContext();
    auto main = childOf(root, ConcurrencyType::MainQueue);
    auto child = childOf(main);

    child->performBlockAndWait([&] {
        insertShow(*child, 1, "Alpha");
        Foundation::ErrorPtr error;
        ASSERT_TRUE(child->save(&error));
        EXPECT_FALSE(child->hasChanges());
    });
    EXPECT_TRUE(main->hasChanges());
    EXPECT_EQ(titles(fetch(*main, "Show")), std::vector<std::string>{"Alpha"});
    // A sibling of the saved child reads through the parent's unsaved state.
    auto sibling = childOf(main);
    sibling->performBlockAndWait([&] { EXPECT_EQ(fetch(*sibling, "Show").size(), 1u); });
    root->performBlockAndWait([&] { EXPECT_TRUE(fetch(*root, "Show").empty()); });
    EXPECT_EQ(storedCount("Show"), 0);

    ASSERT_TRUE(main->save());
    EXPECT_EQ(storedCount("Show"), 0);
    root->performBlockAndWait([&] {
        EXPECT_EQ(fetch(*root, "Show").size(), 1u);
        ASSERT_TRUE(root->save());
    });
    EXPECT_EQ(storedCount("Show"), 1);
    EXPECT_EQ(rawText(path, "SELECT title FROM Show"), "Alpha");

    // Changes to a saved object travel the same way, as changed columns only.
    auto show = fetch(*main, "Show").at(0);
    show->setValueForKey("rating", 7);
    ASSERT_TRUE(main->save());
    root->performBlockAndWait([&] { ASSERT_TRUE(root->save()); });
    EXPECT_EQ(rawInteger(path, "SELECT rating FROM Show"), 7);
    EXPECT_EQ(rawText(path, "SELECT title FROM Show"), "Alpha");
}

// A save hands the child's values up without copying them; a later write on either side must
// still stay in its own context until that context saves.
TEST_F(StoreTest, WritesAfterASaveStayInTheirOwnContext)
{
    auto root = rootContext();
    auto main = childOf(root, ConcurrencyType::MainQueue);
    auto child = childOf(main, ConcurrencyType::Confinement);
    auto mine = insertShow(*child, 1, "Alpha");
    ASSERT_TRUE(child->save());
    auto theirs = fetch(*main, "Show").at(0);

    mine->setValueForKey("title", "Child");
    EXPECT_EQ(theirs->valueForKey("title").stringValue(), "Alpha");
    theirs->setValueForKey("rating", 5);
    EXPECT_EQ(mine->valueForKey("rating").intValue(), 0);
    EXPECT_EQ(mine->valueForKey("title").stringValue(), "Child");

    ASSERT_TRUE(main->save());
    root->performBlockAndWait([&] {
        auto stored = fetch(*root, "Show").at(0);
        EXPECT_EQ(stored->valueForKey("title").stringValue(), "Alpha");
        EXPECT_EQ(stored->valueForKey("rating").intValue(), 5);
        ASSERT_TRUE(root->save());
    });
    ASSERT_TRUE(child->save());
    ASSERT_TRUE(main->save());
    root->performBlockAndWait([&] { ASSERT_TRUE(root->save()); });
    EXPECT_EQ(rawText(path, "SELECT title FROM Show"), "Child");
    EXPECT_EQ(rawInteger(path, "SELECT rating FROM Show"), 5);
}

TEST_F(StoreTest, ConcurrentPrivateContextsSaveEveryObjectOnce)
{
    auto root = rootContext();
    constexpr int Writers = 4, PerWriter = 150;
    std::atomic<int> done{0};
    std::vector<std::shared_ptr<ManagedObjectContext>> writers;
    for (int w = 0; w < Writers; ++w) {
        auto context = childOf(root);
        writers.push_back(context);
        context->performBlock([context, w, &done] {
            for (int i = 0; i < PerWriter; ++i) {
                insertShow(*context, w * 1000 + i, "show");
                if (i % 50 == 49) {
                    EXPECT_TRUE(context->save());
                }
            }
            ++done;
        });
    }
    while (done.load() < Writers)
        std::this_thread::yield();
    root->performBlockAndWait([&] { ASSERT_TRUE(root->save()); });
    EXPECT_EQ(storedCount("Show"), Writers * PerWriter);
    EXPECT_EQ(rawInteger(path, "SELECT count(DISTINCT backendId) FROM Show"), Writers * PerWriter);
}

TEST_F(StoreTest, OneObjectPerRowPerContext)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    insertShow(*root, 1, "Alpha");
    ASSERT_TRUE(root->save());

    auto context = rootContext(ConcurrencyType::Confinement);
    auto first = fetch(*context, "Show").at(0);
    auto again = fetch(*context, "Show", Predicate::predicateWithFormat("backendId == %d", 1)).at(0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(context->objectWithID(*first->objectID()), first);
    EXPECT_EQ(context->existingObjectWithID(*first->objectID()), first);

    auto other = rootContext(ConcurrencyType::Confinement);
    auto there = other->existingObjectWithID(*first->objectID());
    ASSERT_TRUE(there);
    EXPECT_NE(there, first);
    EXPECT_TRUE(there->objectID()->isEqual(*first->objectID()));
    EXPECT_EQ(there->valueForKey("title").stringValue(), "Alpha");

    Foundation::ErrorPtr error;
    ManagedObjectID missing(model->entityPointer(*model->entityNamed("Show")), 999);
    EXPECT_FALSE(other->existingObjectWithID(missing, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ManagedObjectReferentialIntegrityError);
}

TEST_F(StoreTest, RelationshipChangesArePersistedAndReadBack)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto child = childOf(root, ConcurrencyType::Confinement);
    auto show = insertShow(*child, 1, "Alpha");
    auto drama = child->insertNewObject("Genre");
    auto comedy = child->insertNewObject("Genre");
    drama->setValueForKey("title", "Drama");
    comedy->setValueForKey("title", "Comedy");
    for (int n = 1; n <= 3; ++n) {
        auto season = child->insertNewObject<TestSeason>("Season");
        ASSERT_TRUE(season) << "the registered class makes the objects";
        season->setNumber(n);
        season->setShow(show);
    }
    drama->addToMany("shows", show);
    show->addToMany("genres", comedy);
    EXPECT_EQ(show->toManyObjects("seasons").size(), 3u);
    EXPECT_EQ(drama->toManyObjects("shows").size(), 1u);
    ASSERT_TRUE(child->save());
    ASSERT_TRUE(root->save());
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM Season WHERE show IS NOT NULL"), 3);
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows"), 2);

    auto reader = rootContext(ConcurrencyType::Confinement);
    auto stored = fetch(*reader, "Show").at(0);
    EXPECT_EQ(stored->toManyObjects("seasons").size(), 3u);
    std::set<std::string> genres;
    for (auto& g : stored->toManyObjects("genres"))
        genres.insert(g->valueForKey("title").stringValue());
    EXPECT_EQ(genres, (std::set<std::string>{"Comedy", "Drama"}));
    auto season = fetch(*reader, "Season", Predicate::predicateWithFormat("number == 2")).at(0);
    EXPECT_EQ(season->toOneObject("show"), stored);

    // Unlinking, moving a season and cascading deletes.
    auto writer = rootContext(ConcurrencyType::Confinement);
    auto w = fetch(*writer, "Show").at(0);
    auto wDrama = fetch(*writer, "Genre", Predicate::predicateWithFormat("title == 'Drama'")).at(0);
    w->removeFromMany("genres", wDrama);
    EXPECT_TRUE(wDrama->toManyObjects("shows").empty());
    auto other = insertShow(*writer, 2, "Beta");
    auto moved = fetch(*writer, "Season", Predicate::predicateWithFormat("number == 3")).at(0);
    moved->setToOne("show", other);
    EXPECT_EQ(w->toManyObjects("seasons").size(), 2u);
    ASSERT_TRUE(writer->save());
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows"), 1);

    writer->deleteObject(w);
    ASSERT_TRUE(writer->save());
    EXPECT_EQ(storedCount("Show"), 1);
    EXPECT_EQ(storedCount("Season"), 1) << "the show's two seasons went with it";
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows"), 0);
}

// A save of many rows and links writes them several to a statement: every row and link lands,
// each with its own values, and a removal after the additions still wins.
TEST_F(StoreTest, ManyRowsAndLinksReachTheFileInOneSave)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto genre = root->insertNewObject("Genre");
    std::vector<std::shared_ptr<ManagedObject>> shows;
    for (int id = 1; id <= 70; ++id) {
        shows.push_back(insertShow(*root, id, "Show " + std::to_string(id), id % 7));
        genre->addToMany("shows", shows.back());
    }
    genre->removeFromMany("shows", shows[4]);
    genre->addToMany("shows", shows[5]);
    ASSERT_TRUE(root->save());
    EXPECT_EQ(storedCount("Show"), 70);
    EXPECT_EQ(rawInteger(path, "SELECT sum(rating) FROM Show"), 10 * (1 + 2 + 3 + 4 + 5 + 6));
    EXPECT_EQ(rawText(path, "SELECT title FROM Show WHERE backendId = 33"), "Show 33");
    EXPECT_EQ(rawText(path, "SELECT title FROM Show WHERE backendId = 70"), "Show 70");
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows"), 69);
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows JOIN Show ON Show._pk = target "
                               "WHERE Show.backendId = 5"),
              0);
}

// Links added and removed again before a save reach the parent and the file as their latest
// change left them, whatever the order of the changes.
TEST_F(StoreTest, LinksChangedTwiceBeforeASaveKeepTheirLatestState)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto stored = insertShow(*root, 1, "Alpha");
    auto kept = root->insertNewObject("Genre");
    stored->addToMany("genres", kept);
    ASSERT_TRUE(root->save());

    auto child = childOf(root, ConcurrencyType::Confinement);
    auto show = fetch(*child, "Show").at(0);
    auto storedGenre = fetch(*child, "Genre").at(0);
    auto added = child->insertNewObject("Genre");
    auto dropped = child->insertNewObject("Genre");
    show->addToMany("genres", dropped);
    show->addToMany("genres", added);
    show->removeFromMany("genres", dropped);
    show->removeFromMany("genres", storedGenre);
    show->addToMany("genres", storedGenre);
    show->removeFromMany("genres", storedGenre);
    EXPECT_EQ(show->toManyObjects("genres").size(), 1u);
    ASSERT_TRUE(child->save());
    EXPECT_EQ(fetch(*root, "Show").at(0)->toManyObjects("genres").size(), 1u);
    ASSERT_TRUE(root->save());
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows"), 1);
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows WHERE source = " +
                                   std::to_string(rawInteger(path, "SELECT max(_pk) FROM Genre"))),
              0)
        << "the dropped genre is the last one inserted";
}

// Many-to-many links pending in a parent are read from either side by its children, also when
// they change again after one side was first read there.
TEST_F(StoreTest, ManyToManyLinksPendingInTheParentReadTheSameFromBothSides)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto writer = childOf(root, ConcurrencyType::Confinement);
    auto show = insertShow(*writer, 1, "Alpha");
    auto drama = writer->insertNewObject("Genre");
    drama->setValueForKey("title", "Drama");
    show->addToMany("genres", drama);
    ASSERT_TRUE(writer->save());

    auto genreTitles = [&](const std::shared_ptr<ManagedObjectContext>& context) {
        std::set<std::string> out;
        for (auto& g : fetch(*context, "Show").at(0)->toManyObjects("genres"))
            out.insert(g->valueForKey("title").stringValue());
        return out;
    };
    auto showCount = [&](const std::shared_ptr<ManagedObjectContext>& context, const char* genre) {
        auto found = fetch(*context, "Genre", Predicate::predicateWithFormat("title == %@", genre));
        return found.empty() ? size_t(99) : found.front()->toManyObjects("shows").size();
    };
    auto first = childOf(root, ConcurrencyType::Confinement);
    EXPECT_EQ(genreTitles(first), std::set<std::string>{"Drama"});
    EXPECT_EQ(showCount(first, "Drama"), 1u);

    auto comedy = writer->insertNewObject("Genre");
    comedy->setValueForKey("title", "Comedy");
    show->addToMany("genres", comedy);
    show->removeFromMany("genres", drama);
    ASSERT_TRUE(writer->save());

    auto second = childOf(root, ConcurrencyType::Confinement);
    EXPECT_EQ(genreTitles(second), std::set<std::string>{"Comedy"});
    EXPECT_EQ(showCount(second, "Comedy"), 1u);
    EXPECT_EQ(showCount(second, "Drama"), 0u);
    ASSERT_TRUE(root->save());
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM _join_Genre_shows"), 1);
}

// A parent keeps the rows a child's save brings it without making objects of them, until it is
// asked for one: then it answers as for an object of its own, and it saves, changes and merges
// them as such.
TEST_F(StoreTest, RowsTakenInFromAChildAreTheParentsObjectsWhenAskedFor)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto child = childOf(root, ConcurrencyType::Confinement);
    auto show = insertShow(*child, 1, "Alpha", 3);
    auto gone = insertShow(*child, 2, "Gone");
    auto season = child->insertNewObject("Season");
    season->setValueForKey("number", 1);
    season->setToOne("show", show);
    ASSERT_TRUE(child->save());

    auto held = root->objectRegisteredForID(*show->objectID());
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->isInserted());
    EXPECT_FALSE(held->isFault());
    EXPECT_EQ(held->valueForKey("rating").intValue(), 3);
    EXPECT_EQ(fetch(*root, "Show", Predicate::predicateWithFormat("title CONTAINS 'lph'")),
              std::vector<std::shared_ptr<ManagedObject>>{held});
    EXPECT_EQ(root->objectWithID(*season->objectID())->toOneObject("show"), held);
    EXPECT_EQ(held->toManyObjects("seasons").size(), 1u);
    EXPECT_EQ(root->insertedObjects().size(), 3u);

    held->setValueForKey("rating", 8);
    show->setValueForKey("title", "Alpha 2");
    child->deleteObject(gone);
    ASSERT_TRUE(child->save());
    EXPECT_EQ(held->valueForKey("title").stringValue(), "Alpha 2");
    ASSERT_TRUE(root->save());
    EXPECT_EQ(storedCount("Show"), 1);
    EXPECT_EQ(rawText(path, "SELECT title || ' ' || rating FROM Show"), "Alpha 2 8");
    EXPECT_EQ(rawInteger(path, "SELECT count(*) FROM Season WHERE show IS NOT NULL"), 1);

    // Once the parent's object went, a change from the child is again a bare row there; another
    // context's deletion merged in takes it away.
    held.reset();
    show->setValueForKey("rating", 9);
    ASSERT_TRUE(child->save());
    auto other = rootContext(ConcurrencyType::Confinement);
    auto merging = Foundation::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContextDidSaveNotification, Value(other),
        [&](const auto& n) { root->mergeChangesFromContextDidSaveNotification(n); });
    other->deleteObject(fetch(*other, "Show").at(0));
    ASSERT_TRUE(other->save());
    EXPECT_FALSE(root->hasChanges());
    EXPECT_TRUE(fetch(*root, "Show").empty());
}

TEST_F(StoreTest, SaveNotificationsCarryTheObjectsAndMergeBringsThemIn)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto show = insertShow(*root, 1, "Alpha");
    auto gone = insertShow(*root, 2, "Gone");
    ASSERT_TRUE(root->save());

    auto reader = rootContext(ConcurrencyType::Confinement);
    auto readerShow = fetch(*reader, "Show", Predicate::predicateWithFormat("backendId == 1")).at(0);
    auto readerGone = fetch(*reader, "Show", Predicate::predicateWithFormat("backendId == 2")).at(0);

    std::vector<Foundation::Notification> seen;
    auto willSave = Foundation::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContextWillSaveNotification, Value(root), [&](const auto& n) { seen.push_back(n); });
    auto didSave = Foundation::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContextDidSaveNotification, Value(root), [&](const auto& n) {
            seen.push_back(n);
            reader->mergeChangesFromContextDidSaveNotification(n);
        });
    show->setValueForKey("title", "Alpha 2");
    root->deleteObject(gone);
    insertShow(*root, 3, "Gamma");
    ASSERT_TRUE(root->save());

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, ManagedObjectContextWillSaveNotification);
    const auto& info = seen[1].userInfo;
    EXPECT_EQ(info[InsertedObjectsKey].count(), 1u);
    EXPECT_EQ(info[UpdatedObjectsKey].count(), 1u);
    ASSERT_EQ(info[DeletedObjectsKey].count(), 1u);
    EXPECT_EQ(info[DeletedObjectsKey].at(0).objectAs<ManagedObject>(), gone);

    EXPECT_EQ(readerShow->valueForKey("title").stringValue(), "Alpha 2");
    EXPECT_FALSE(readerGone->managedObjectContext());
    EXPECT_EQ(fetch(*reader, "Show").size(), 2u);
}

// After a save a context lets go of the objects nobody holds; one still held — by the caller,
// or only by an observer of the save — stays the context's one object for its row.
TEST_F(StoreTest, ObjectsStillHeldAfterASaveStayTheOnesTheContextAnswers)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto child = childOf(root, ConcurrencyType::Confinement);
    std::vector<std::shared_ptr<ManagedObject>> observed;
    auto didSave = Foundation::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContextDidSaveNotification, Value(root), [&](const auto& n) {
            for (const Value& v : n.userInfo[InsertedObjectsKey].array())
                if (auto object = v.template objectAs<ManagedObject>();
                    object && object->valueForKey("backendId").intValue() == 2)
                    observed.push_back(object);
        });
    for (int id = 1; id <= 3; ++id)
        insertShow(*child, id, "Show " + std::to_string(id));
    ASSERT_TRUE(child->save());
    auto kept = fetch(*root, "Show", Predicate::predicateWithFormat("backendId == 1")).at(0);
    ASSERT_TRUE(root->save());
    ASSERT_EQ(observed.size(), 1u);

    for (const auto& held : {kept, observed[0]}) {
        EXPECT_EQ(root->objectRegisteredForID(*held->objectID()), held);
        EXPECT_EQ(root->objectWithID(*held->objectID()), held);
        EXPECT_EQ(held->managedObjectContext(), root);
    }
    EXPECT_FALSE(root->objectRegisteredForID(
        *fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 3")).at(0)->objectID()));
    auto all = fetch(*root, "Show", std::nullopt, {SortDescriptor("backendId", true)});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], kept);
    EXPECT_EQ(all[1], observed[0]);
    EXPECT_EQ(all[2]->valueForKey("title").stringValue(), "Show 3");
}

TEST_F(StoreTest, FailingSavesKeepTheChanges)
{
    auto strict = ManagedObjectModel::create();
    auto& note = strict->addEntity("Note");
    note.addAttribute({.name = "text", .type = AttributeType::String, .optional = false});
    note.addRelationship({.name = "tags",
                          .destinationEntityName = "Tag",
                          .inverseName = "note",
                          .toMany = true,
                          .deleteRule = DeleteRule::Deny});
    strict->addEntity("Tag").addRelationship(
        {.name = "note", .destinationEntityName = "Note", .inverseName = "tags"});
    auto psc = PersistentStoreCoordinator::create(strict);
    ASSERT_TRUE(psc->addPersistentStore(SQLiteStoreType, path + ".strict"));
    auto context = ManagedObjectContext::create(ConcurrencyType::Confinement);
    context->setPersistentStoreCoordinator(psc);

    auto n = context->insertNewObject("Note");
    Foundation::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ValidationMissingMandatoryPropertyError);
    EXPECT_TRUE(context->hasChanges());
    n->setValueForKey("text", "hello");
    context->insertNewObject("Tag")->setToOne("note", n);
    ASSERT_TRUE(context->save());

    context->deleteObject(n);
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error->code(), ValidationRelationshipDeniedDeleteError);
    EXPECT_THROW(n->setValueForKey("text", 5), Foundation::Exception);
}

TEST_F(StoreTest, PrivateContextWaitingFromTheMainThreadCanSaveIntoTheMainContext)
{
    auto root = rootContext();
    auto main = childOf(root, ConcurrencyType::MainQueue);
    auto child = childOf(main);
    // The waiting block runs on the main thread, so pushing into the main-queue parent does not
    // wait for the main loop.
    child->performBlockAndWait([&] {
        insertShow(*child, 1, "Alpha");
        EXPECT_TRUE(child->save());
    });
    EXPECT_EQ(main->insertedObjects().size(), 1u);

    // From a background thread the push waits for the main loop.
    std::atomic<bool> saved{false};
    child->performBlock([&] {
        insertShow(*child, 2, "Beta");
        saved = child->save();
    });
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return saved.load(); }));
    EXPECT_EQ(main->insertedObjects().size(), 2u);
}

// An import's objects are let go as it goes: a changed object nobody holds gives way to a row of
// its state, which a fetch finds by its values and makes an object of again; one still held stays
// the context's object for its row, and the save writes every row as last changed.
TEST_F(StoreTest, ChangedObjectsNobodyHoldsGiveWayToRowsUntilAskedForAgain)
{
    auto root = rootContext(ConcurrencyType::Confinement);
    auto child = childOf(root, ConcurrencyType::Confinement);
    auto stored = insertShow(*root, 1000, "Stored");
    ASSERT_TRUE(root->save());
    stored.reset();

    auto held = insertShow(*child, 1, "Show 1");
    std::weak_ptr<ManagedObject> dropped = insertShow(*child, 2, "Show 2");
    std::weak_ptr<ManagedObject> updated;
    {
        auto show = fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 1000")).at(0);
        show->setValueForKey("rating", 4);
        updated = show;
    }
    for (int id = 3; id <= 300; ++id)
        insertShow(*child, id, "Show " + std::to_string(id), id % 10);
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(updated.expired());

    auto again = fetch(*child, "Show", Predicate::predicateWithFormat("backendId == 2"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0]->isInserted());
    EXPECT_EQ(again[0]->valueForKey("title").stringValue(), "Show 2");
    again[0]->setValueForKey("title", "Show 2 again");
    EXPECT_EQ(child->objectRegisteredForID(*held->objectID()), held);
    EXPECT_EQ(fetch(*child, "Show").size(), 301u);
    EXPECT_EQ(child->insertedObjects().size(), 300u);
    EXPECT_EQ(child->updatedObjects().size(), 1u);

    ASSERT_TRUE(child->save());
    ASSERT_TRUE(root->save());
    EXPECT_EQ(storedCount("Show"), 301);
    EXPECT_EQ(rawText(path, "SELECT title FROM Show WHERE backendId = 2"), "Show 2 again");
    EXPECT_EQ(rawInteger(path, "SELECT rating FROM Show WHERE backendId = 1000"), 4);
    EXPECT_EQ(rawInteger(path, "SELECT sum(rating) FROM Show WHERE backendId BETWEEN 3 AND 300"), 1347);
}
