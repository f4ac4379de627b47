// Internal to the Core Data stand-in: the SQLite file behind a persistent store, and every
// SQL text the object store runs. One table per entity (the primary key, one column per
// attribute, one per to-one relationship holding the related primary key), one table per
// many-to-many relationship, and a metadata table recording the schema the file was written
// with. Opening migrates additively (new entities, attributes and relationships are added);
// anything else is an error: a file recording what the model lacks (a newer model's), a file
// lacking a table or column it recorded, or a file that was there but holds no store at all (an
// empty one) is not opened, so no store that lost rows is taken for a whole one. Reads go through a small
// pool of connections, so fetches on different threads do not wait for each other nor for a save (the file is
// in WAL mode); writes go through one connection, one transaction per save.
#pragma once

#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/RowState.h"
#include "platform/coredata/SQLFragment.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SlotValues.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace CoreData {

class SQLiteStore {
    // Only open() holds one, so only open() makes a store.
    struct Key {
        explicit Key() = default;
    };

public:
    using Row = SQLiteConnection::Statement;
    using RowHandler = std::function<void(const Row&)>;

    // Reads rows of one entity: column 0 is the primary key, then the given value slots.
    struct Query {
        const EntityDescription* entity = nullptr;
        std::vector<size_t> slots;
        std::optional<SQLFragment> where; // over the alias "t0"
        bool orderByKey = false;
        int64_t limit = -1;
    };

    struct RowWrite {
        const EntityDescription* entity;
        int64_t key;
        const SlotValues* values;
        const SlotMask* changed; // updates: the slots to write
    };
    struct JoinWrite {
        int joinIndex;
        int64_t source;
        int64_t target;
        bool present;
    };
    struct Changes {
        std::vector<RowWrite> inserts;
        std::vector<RowWrite> updates;
        std::vector<std::pair<const EntityDescription*, int64_t>> deletes;
        std::vector<JoinWrite> joins;
    };

    // Opens or creates the file and brings its schema up to the model. Options are the
    // coordinator's (automatic migration, SQLite pragmas).
    static std::unique_ptr<SQLiteStore> open(const std::string& path,
                                             std::shared_ptr<const ManagedObjectModel> model,
                                             const Foundation::Dictionary& options,
                                             Foundation::ErrorPtr* error);
    SQLiteStore(Key, std::string path, std::shared_ptr<const ManagedObjectModel> model);
    ~SQLiteStore();

    const std::string& path() const { return m_path; }
    // The largest primary key of each entity when the file was opened.
    const std::vector<int64_t>& maxPrimaryKeys() const { return m_maxKeys; }

    bool select(const Query& query, const RowHandler& row, Foundation::ErrorPtr* error);
    // An integer slot and the value it must hold.
    struct SlotEquals {
        size_t slot;
        int64_t value;
    };
    // Every slot of the rows whose slots hold those integers, in key order, at most `limit` of
    // them (no limit below 0): the look-up by natural key an import makes for each row it
    // writes, so its text is made once per entity and slots.
    bool selectWhereEqual(const EntityDescription& entity, std::span<const SlotEquals> terms, int64_t limit,
                          const RowHandler& row, Foundation::ErrorPtr* error);
    // "(t0."a" IS ?)", or "((t0."a" IS ?) AND (t0."b" IS ?))" for the slots, as Predicate::toSQL
    // writes equalities.
    static std::string equalityCondition(const EntityDescription& entity, std::span<const size_t> slots);
    // Rows by primary key (in no particular order).
    bool selectKeys(const EntityDescription& entity, const std::vector<size_t>& slots,
                    const std::vector<int64_t>& keys, const RowHandler& row, Foundation::ErrorPtr* error);
    std::optional<size_t> count(const EntityDescription& entity, const std::optional<SQLFragment>& where,
                                Foundation::ErrorPtr* error);
    // The keys on the other side of a many-to-many relationship.
    bool joinedKeys(int joinIndex, bool fromSource, int64_t key, std::vector<int64_t>& out,
                    Foundation::ErrorPtr* error);
    bool write(const Changes& changes, Foundation::ErrorPtr* error);

    // SQL pieces a fetch uses to push predicates down.
    static std::string tableName(const EntityDescription& entity) { return quoteIdentifier(entity.name()); }
    static std::string column(const std::string& alias, const EntityDescription::Property& property);
    static std::string keyColumn(const std::string& alias);
    // "EXISTS (...)": some object reached from alias's row through the to-many relationship
    // (under innerAlias) satisfies the condition.
    std::string existsThroughToMany(const EntityDescription::Property& relationship, const std::string& alias,
                                    const std::string& innerAlias, const std::string& condition) const;
    // A slot of a row read by select (column index given) as objects hold it.
    static Foundation::Value slotValue(const Row& row, int column,
                                       const EntityDescription::Property& property);
    // Every slot of a row read with all of them (columns 1 on), room taken by the set ones only.
    static SlotValues rowValues(const Row& row, const EntityDescription& entity);

private:
    // Idle readers keep a read transaction open while no save has committed since it began,
    // which spares the file locking of a transaction per statement.
    struct Reader {
        std::unique_ptr<SQLiteConnection> connection;
        uint64_t snapshot = 0; // commits seen when its transaction began; 0: none open
    };
    class ConnectionLease;
    // `existed`: the file was there before it was opened.
    bool migrate(bool allowed, bool existed, Foundation::ErrorPtr* error);
    // The steps of migrate(), inside its transaction: a failed one answers the store error's
    // code and description, and leaves SQLite's in `underlying`.
    struct MigrationFailure {
        int64_t code;
        std::string description;
    };
    static std::optional<MigrationFailure> readRecordedSchema(SQLiteConnection& db, std::string& recordedText,
                                                              Foundation::ErrorPtr& underlying);
    static std::optional<MigrationFailure>
    checkRecordedSchema(const std::map<std::string, std::string>& recorded,
                        const std::map<std::string, std::string>& current, bool allowed);
    static MigrationFailure lacking(const std::string& what);
    static bool holdsATableOf(SQLiteConnection& db, const ManagedObjectModel& model,
                              Foundation::ErrorPtr& underlying);
    static std::optional<MigrationFailure> migrateTable(SQLiteConnection& db, const EntityDescription& entity,
                                                        const std::map<std::string, std::string>& recorded,
                                                        bool mayAddColumns, Foundation::ErrorPtr& underlying);
    static std::optional<MigrationFailure> addColumn(SQLiteConnection& db, const std::string& table,
                                                     const EntityDescription::Property& property,
                                                     bool mayAddColumns, Foundation::ErrorPtr& underlying);
    std::optional<MigrationFailure> createJoinTables(SQLiteConnection& db,
                                                     const std::map<std::string, std::string>& recorded,
                                                     Foundation::ErrorPtr& underlying);
    static std::optional<MigrationFailure> recordSchema(SQLiteConnection& db, const std::string& currentText,
                                                        Foundation::ErrorPtr& underlying);
    void readMaxKeys(SQLiteConnection& db);
    ConnectionLease reader(Foundation::ErrorPtr* error);
    void giveBack(Reader reader);

    std::string m_path;
    std::shared_ptr<const ManagedObjectModel> m_model;
    std::unique_ptr<SQLiteConnection> m_writer;
    std::mutex m_writeMutex;
    std::mutex m_poolMutex;
    std::vector<Reader> m_readers;
    std::atomic<uint64_t> m_commits{1};
    // The writer checkpoints the journal itself, after releasing idle readers, so a reader's
    // old snapshot never makes every commit try again (see checkpointIfDue()).
    int m_journalPages = 0;
    int m_checkpointAt = 0;
    std::vector<int64_t> m_maxKeys;
    // The steps of write(), inside its transaction; each leaves a failure in `underlying`.
    bool writeInserts(SQLiteConnection& db, const std::vector<RowWrite>& inserts,
                      Foundation::ErrorPtr& underlying);
    static bool writeUpdates(SQLiteConnection& db, const std::vector<RowWrite>& updates,
                             Foundation::ErrorPtr& underlying);
    bool writeJoins(SQLiteConnection& db, const std::vector<JoinWrite>& joins,
                    Foundation::ErrorPtr& underlying);
    bool writeDeletes(SQLiteConnection& db,
                      const std::vector<std::pair<const EntityDescription*, int64_t>>& deletes,
                      Foundation::ErrorPtr& underlying);
    bool commit(SQLiteConnection& db, Foundation::ErrorPtr& underlying);
    void checkpointIfDue(SQLiteConnection& db);
    // The insert of one row, or of InsertBatch rows, per entity (under the write mutex).
    const std::string& insertSQL(const EntityDescription& entity, bool batch);
    std::vector<std::array<std::string, 2>> m_insertSQL;
    std::vector<std::string> m_selectAll; // per entity: every slot, fixed at open
    // Texts of selectWhereEqual by entity, slots and limit (see equalityTextKey).
    std::mutex m_textMutex;
    std::unordered_map<uint64_t, std::string> m_equalityTexts;
    std::string selectText(const EntityDescription& entity, const std::vector<size_t>& slots) const;
    void appendSelectText(std::string& out, const EntityDescription& entity,
                          const std::vector<size_t>& slots) const;
};

} // namespace CoreData
