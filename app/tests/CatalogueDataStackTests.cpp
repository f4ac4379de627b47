#include "CatalogueStoreTestSupport.h"

#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/datastack/JCFetchRequest.h"

using namespace CatalogueTest;

TEST_F(CatalogueStoreTest, TheStackOpensTheBundleModelAndImportsFindRowsByTheirKeys)
{
    CatalogueModel::registerBundleModel();
    DataStack::setupAutoMigratingCoreDataStack();
    auto store = DataStackStore::DS_defaultPersistentStore();
    ASSERT_TRUE(store);
    path = store->path();

    // Two writers in one save, then a later import of the same show.
    auto import = [](const std::string& title) {
        DataStack::saveWithBlockAndWait([&](const DataStack::Context& context) {
            for (int writer = 0; writer < 2; ++writer) {
                auto show = JCFetchRequest<Artwork>::fetchOrCreateOneObjectWithPredicate(
                    CoreData::Predicate::predicateWithFormat("(backendId == %d) AND (type == %d)", 1234, 1),
                    context);
                ASSERT_TRUE(show);
                show->setBackendId(1234);
                show->setType(1);
                show->setTitle(title + std::to_string(writer));
            }
        });
    };
    import("Old");
    import("New");
    EXPECT_EQ(rawRows("SELECT backendId, type, title FROM Artwork"), std::vector<std::string>{"1234|1|New1"});
    DataStack::cleanUp();
}
