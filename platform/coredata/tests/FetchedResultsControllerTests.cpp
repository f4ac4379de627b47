#include "StoreTestSupport.h"

#include "platform/coredata/FetchedResultsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <chrono>

using namespace CoreDataTest;
using Foundation::Value;

namespace {

class Recorder : public FetchedResultsControllerDelegate {
public:
    void controllerWillChangeContent(FetchedResultsController&) override { ++will; }
    void controllerDidChangeContent(FetchedResultsController& controller) override
    {
        ++did;
        lastCount = controller.fetchedObjects().size();
    }
    int will = 0;
    int did = 0;
    size_t lastCount = 0;
};

void spinMainLoop(std::chrono::milliseconds time)
{
    auto end = std::chrono::steady_clock::now() + time;
    Foundation::RunLoop::main().runUntil([&] { return std::chrono::steady_clock::now() >= end; }, time * 2);
}

} // namespace

TEST_F(StoreTest, ControllerHearsOnceAfterABackgroundSaveIsMerged)
{
    auto root = rootContext();
    auto main = childOf(root, ConcurrencyType::MainQueue);
    auto background = childOf(root);
    auto merge = Foundation::NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContextDidSaveNotification, Value(background),
        [&](const Foundation::Notification& n) { main->mergeChangesFromContextDidSaveNotification(n); });

    auto request = FetchRequest::fetchRequestWithEntityName("Show");
    request->setSortDescriptors({SortDescriptor("title")});
    request->setFetchBatchSize(20);
    auto controller = FetchedResultsController::create(request, main);
    auto recorder = std::make_shared<Recorder>();
    controller->setDelegate(recorder);
    ASSERT_TRUE(controller->performFetch());
    EXPECT_TRUE(controller->fetchedObjects().empty());

    std::atomic<bool> saved{false};
    background->performBlock([&] {
        for (int i = 0; i < 3; ++i)
            insertShow(*background, i, "show " + std::to_string(i));
        saved = background->save();
    });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return recorder->did > 0; }));
    spinMainLoop(std::chrono::milliseconds(100));
    EXPECT_TRUE(saved);
    EXPECT_EQ(recorder->will, 1);
    EXPECT_EQ(recorder->did, 1);
    EXPECT_EQ(recorder->lastCount, 3u);
    EXPECT_EQ(controller->objectAtIndexPath(0, 2)->valueForKey("title"), Value("show 2"));

    // Changes of another entity say nothing; a child's save into the context does.
    main->insertNewObject("Genre");
    spinMainLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder->did, 1);
    auto child = childOf(main);
    child->performBlockAndWait([&] {
        fetch(*child, "Show").at(0)->setValueForKey("title", "renamed");
        EXPECT_TRUE(child->save());
    });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return recorder->did == 2; }));
    EXPECT_EQ(controller->objectAtIndexPath(0, 0)->valueForKey("title"), Value("renamed"));
}

TEST_F(StoreTest, ControllerSectionsFollowTheKeyPath)
{
    auto context = rootContext(ConcurrencyType::Confinement);
    auto alpha = insertShow(*context, 1, "Alpha");
    auto beta = insertShow(*context, 2, "Beta");
    for (auto [show, n] : {std::pair{alpha, 1}, {beta, 2}, {alpha, 2}, {beta, 1}, {beta, 3}}) {
        auto season = context->insertNewObject("Season");
        season->setValueForKey("number", n);
        season->setToOne("show", show);
    }
    ASSERT_TRUE(context->save());

    auto request = FetchRequest::fetchRequestWithEntityName("Season");
    request->setSortDescriptors({SortDescriptor("show.title"), SortDescriptor("number", false)});
    auto controller = FetchedResultsController::create(request, context, "show.title");
    ASSERT_TRUE(controller->performFetch());
    const auto& sections = controller->sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].name, "Alpha");
    EXPECT_EQ(sections[0].indexTitle, "A");
    EXPECT_EQ(sections[0].numberOfObjects(), 2u);
    EXPECT_EQ(sections[1].name, "Beta");
    EXPECT_EQ(sections[1].numberOfObjects(), 3u);
    EXPECT_EQ(controller->objectAtIndexPath(1, 0)->valueForKey("number").intValue(), 3);
    EXPECT_EQ(controller->indexPathForObject(controller->objectAtIndexPath(1, 2)),
              std::make_pair(size_t(1), size_t(2)));
    EXPECT_THROW(controller->objectAtIndexPath(2, 0), Foundation::Exception);

    // The request may change before the next fetch.
    request->setPredicate(Predicate::predicateWithFormat("show.title == 'Alpha'"));
    ASSERT_TRUE(controller->performFetch());
    ASSERT_EQ(controller->sections().size(), 1u);
    EXPECT_EQ(controller->fetchedObjects().size(), 2u);
}
