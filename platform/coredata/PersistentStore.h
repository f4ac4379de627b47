// A store added to a coordinator: the SQLite file at a path, with the options it was added
// with. Contexts reach it through their coordinator; the store itself answers its type, path
// and options.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace CoreData {

class SQLiteStore;

inline constexpr const char* SQLiteStoreType = "SQLite";
inline constexpr const char* MigratePersistentStoresAutomaticallyOption =
    "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* InferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";
// A dictionary of SQLite pragmas ("journal_mode" = "WAL", the default).
inline constexpr const char* SQLitePragmasOption = "NSSQLitePragmasOption";

class PersistentStore : public Foundation::Named<PersistentStore, "NSPersistentStore"> {
public:
    PersistentStore(std::string type, std::string path, Foundation::Dictionary options,
                    std::shared_ptr<SQLiteStore> store);
    ~PersistentStore() override;

    const std::string& type() const { return m_type; }
    const std::string& path() const { return m_path; }
    const Foundation::Dictionary& options() const { return m_options; }

    std::string description() const override;

    // Internal to the stand-in.
    const std::shared_ptr<SQLiteStore>& sqlite() const { return m_store; }

private:
    std::string m_type;
    std::string m_path;
    Foundation::Dictionary m_options;
    std::shared_ptr<SQLiteStore> m_store;
};

} // namespace CoreData
