// Shared by the catalogue model's tests: the catalogue store in the test's temporary folder,
// opened through a coordinator of its own, a thread-confined context on it, reopening (a new
// coordinator on the same file, so what is read back came from the file) and a second SQLite
// connection to look at the file from outside.
#pragma once

#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/Category.h"
#include "app/Download.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "app/Season.h"
#include "app/tests/RawRows.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CatalogueTest {

using CoreData::ManagedObject;
using CoreData::ManagedObjectContext;

class CatalogueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = Testing::TestEnvironment::makeTempDir("catalogue") + "/Storage.sqlite";
        context = open();
    }

    std::shared_ptr<ManagedObjectContext> open()
    {
        auto coordinator = CoreData::PersistentStoreCoordinator::create(CatalogueModel::makeModel());
        Foundation::ErrorPtr error;
        EXPECT_TRUE(coordinator->addPersistentStore(CoreData::SQLiteStoreType, path, {}, &error))
            << (error ? error->description() : "");
        auto opened = ManagedObjectContext::create(CoreData::ConcurrencyType::Confinement);
        opened->setPersistentStoreCoordinator(coordinator);
        return opened;
    }

    void save()
    {
        Foundation::ErrorPtr error;
        ASSERT_TRUE(context->save(&error)) << (error ? error->description() : "");
    }

    // Saves, then reads everything again from the file.
    void saveAndReopen()
    {
        save();
        context.reset();
        context = open();
    }

    template <class T> std::shared_ptr<T> insert()
    {
        auto object = context->insertNewObject<T>(T::EntityName);
        EXPECT_TRUE(object) << T::EntityName << " objects are not made of their class";
        return object;
    }

    template <class T>
    std::vector<std::shared_ptr<T>> fetch(std::optional<CoreData::Predicate> predicate = std::nullopt)
    {
        CoreData::FetchRequest request(T::EntityName);
        request.setPredicate(std::move(predicate));
        Foundation::ErrorPtr error;
        auto objects = context->fetchObjects(request, &error);
        EXPECT_TRUE(objects) << (error ? error->description() : "");
        std::vector<std::shared_ptr<T>> out;
        for (auto& object : objects ? *objects : std::vector<std::shared_ptr<ManagedObject>>{}) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            EXPECT_TRUE(typed) << "a fetched " << T::EntityName << " is not of its class";
            if (typed)
                out.push_back(std::move(typed));
        }
        return out;
    }

    template <class T> std::shared_ptr<T> fetchOne(const char* format, const Foundation::Array& arguments)
    {
        auto found = fetch<T>(CoreData::Predicate::predicateWithFormatArgumentArray(format, arguments));
        EXPECT_EQ(found.size(), 1u) << format;
        return found.empty() ? nullptr : found.front();
    }

    // The rows one query answers, read on a connection of its own; each row's columns joined by "|".
    std::vector<std::string> rawRows(const std::string& sql) const
    {
        return StoreTesting::rawRows(path, sql);
    }

    int storedCount(const std::string& entity) const
    {
        auto rows = rawRows("SELECT count(*) FROM \"" + entity + "\"");
        return rows.empty() ? -1 : std::stoi(rows.front());
    }

    std::string path;
    std::shared_ptr<ManagedObjectContext> context;
};

} // namespace CatalogueTest
