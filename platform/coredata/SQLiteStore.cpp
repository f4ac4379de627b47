#include "platform/coredata/detail/SQLiteStore.h"

#include "platform/coredata/CoreDataErrors.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace CoreData {

namespace {

using Property = EntityDescription::Property;

constexpr const char* MetadataTable = "\"_metadata\"";
constexpr const char* KeyColumnName = "\"_pk\"";
constexpr const char* IncompatibleModel =
    "The model used to open the store is incompatible with the one used to create it.";
constexpr const char* NoStoreInFile = "The file holds no store.";
// Rows per multi-row insert of a write, and links per multi-row insert of a join table.
constexpr size_t InsertBatch = 16;
constexpr size_t LinkBatch = 64;

const char* sqlType(const Property& p)
{
    if (!p.isAttribute())
        return "INTEGER";
    switch (storageKind(p.attribute->type)) {
    case SQLStorageKind::Integer:
    case SQLStorageKind::Boolean:
        return "INTEGER";
    case SQLStorageKind::Real:
    case SQLStorageKind::Date:
        return "REAL";
    case SQLStorageKind::Text:
        return "TEXT";
    case SQLStorageKind::Binary:
        return "BLOB";
    }
    return "";
}

// One line per entity and property, so a recorded schema can be compared with a model.
std::map<std::string, std::string> schemaLines(const ManagedObjectModel& model)
{
    std::map<std::string, std::string> lines;
    for (const EntityDescription* e : model.entities()) {
        lines["entity " + e->name()] = "";
        for (const Property& p : e->properties()) {
            std::string what;
            if (p.isAttribute())
                what = std::string("attribute ") + attributeTypeName(p.attribute->type);
            else
                what = std::string(p.isToMany() ? "toMany " : "toOne ") + p.destination->name() + " " +
                       p.relationship->inverseName;
            lines["property " + e->name() + "." + p.name] = what;
        }
    }
    return lines;
}

std::string joinLines(const std::map<std::string, std::string>& lines)
{
    std::string out;
    for (const auto& [key, what] : lines)
        out += key + "|" + what + "\n";
    return out;
}

std::map<std::string, std::string> splitLines(const std::string& text)
{
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto bar = line.find('|');
        if (bar != std::string::npos)
            lines[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return lines;
}

// Whether a property recorded in the file can be read by the model's property of that name.
bool compatible(const std::string& recorded, const std::string& current)
{
    if (recorded == current)
        return true;
    auto kindOf = [](const std::string& s) { return s.substr(0, s.find(' ')); };
    if (kindOf(recorded) != "attribute" || kindOf(current) != "attribute")
        return false;
    auto recordedType = attributeTypeNamed(recorded.substr(recorded.find(' ') + 1));
    auto currentType = attributeTypeNamed(current.substr(current.find(' ') + 1));
    return recordedType && currentType && storageKind(*recordedType) == storageKind(*currentType);
}

bool safePragmaWord(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

Foundation::ErrorPtr storeError(int64_t code, const std::string& description, const std::string& path,
                                const Foundation::ErrorPtr& underlying)
{
    Foundation::Dictionary info{{Foundation::LocalizedDescriptionKey, description},
                                {Foundation::FilePathErrorKey, path}};
    if (underlying) {
        info.set(Foundation::UnderlyingErrorKey, Foundation::Value(underlying));
        if (underlying->domain() == SQLiteErrorDomain)
            info.set(SQLiteErrorDomain, underlying->code() & 0xff);
    }
    return Foundation::Error::create(Foundation::CocoaErrorDomain, code, std::move(info));
}

Foundation::ErrorPtr openFailure(const std::string& path, const Foundation::ErrorPtr& underlying)
{
    int primary = underlying ? int(underlying->code() & 0xff) : 0;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return storeError(FileReadCorruptFileError, "The file is not a store in the expected format.", path,
                          underlying);
    return storeError(PersistentStoreOpenError, "The store file could not be opened.", path, underlying);
}

std::string selectList(const EntityDescription& entity, const std::vector<size_t>& slots)
{
    std::string sql = "SELECT " + SQLiteStore::keyColumn("t0");
    for (size_t slot : slots)
        sql += ", " + SQLiteStore::column("t0", entity.valueSlotProperty(slot));
    return sql + " FROM " + SQLiteStore::tableName(entity) + " AS t0";
}

// Runs a prepared write and resets it for its next use; the failure is left in `underlying`.
bool execute(SQLiteConnection& db, SQLiteConnection::Statement* statement, Foundation::ErrorPtr& underlying)
{
    statement->step();
    bool ok = statement->ok();
    if (!ok)
        underlying = db.lastError();
    statement->reset();
    return ok;
}

// Key chunks are padded to a few sizes so the IN lists compile to a handful of statements.
size_t chunkSize(size_t n)
{
    for (size_t size : {1, 4, 16, 64})
        if (n <= size)
            return size;
    return 200;
}

} // namespace

class SQLiteStore::ConnectionLease {
public:
    ConnectionLease(SQLiteStore* store, Reader reader) : m_store(store), m_reader(std::move(reader)) {}
    ConnectionLease(ConnectionLease&& other) = default;
    ~ConnectionLease()
    {
        if (m_reader.connection)
            m_store->giveBack(std::move(m_reader));
    }
    SQLiteConnection* operator->() const { return m_reader.connection.get(); }
    SQLiteConnection& operator*() const { return *m_reader.connection; }
    explicit operator bool() const { return static_cast<bool>(m_reader.connection); }

private:
    SQLiteStore* m_store;
    Reader m_reader;
};

SQLiteStore::SQLiteStore(Key, std::string path, std::shared_ptr<const ManagedObjectModel> model)
    : m_path(std::move(path)), m_model(std::move(model))
{
}

SQLiteStore::~SQLiteStore() = default;

std::string SQLiteStore::column(const std::string& alias, const Property& property)
{
    return alias + "." + quoteIdentifier(property.name);
}

std::string SQLiteStore::keyColumn(const std::string& alias)
{
    return alias + "." + KeyColumnName;
}

std::unique_ptr<SQLiteStore> SQLiteStore::open(const std::string& path,
                                               std::shared_ptr<const ManagedObjectModel> model,
                                               const Foundation::Dictionary& options,
                                               Foundation::ErrorPtr* error)
{
    Foundation::ErrorPtr underlying;
    std::error_code statError;
    const bool existed = std::filesystem::exists(path, statError);
    // An empty file with no journal to read holds no store; refused before SQLite opens it, as
    // it would write a database header into it: it is kept as it was found.
    auto bytes = [&](const std::string& file) {
        std::error_code sizeError;
        auto size = std::filesystem::file_size(file, sizeError);
        return sizeError ? 0 : size;
    };
    if (existed && bytes(path) == 0 && bytes(path + "-wal") == 0 &&
        std::filesystem::is_regular_file(path, statError)) {
        if (error)
            *error = storeError(FileReadCorruptFileError, NoStoreInFile, path, nullptr);
        return nullptr;
    }
    auto writer = SQLiteConnection::open(path, true, &underlying);
    if (!writer) {
        if (error)
            *error = openFailure(path, underlying);
        return nullptr;
    }
    // SQLite opens a file it may not write for reading only, and says so at the first write: a
    // store that cannot take a save is refused now, with the reason a write would give.
    if (sqlite3_db_readonly(writer->handle(), "main") == 1) {
        if (error)
            *error = openFailure(path, Foundation::Error::withDescription(SQLiteErrorDomain, SQLITE_READONLY,
                                                                          sqlite3_errstr(SQLITE_READONLY)));
        return nullptr;
    }
    auto store = std::make_unique<SQLiteStore>(Key(), path, std::move(model));
    store->m_writer = std::move(writer);

    // Pragmas first: a file that is not a database fails here, before anything is written.
    std::vector<std::pair<std::string, std::string>> pragmas{{"journal_mode", "WAL"}};
    if (const auto* given = options.find("NSSQLitePragmasOption"); given && given->isDictionary())
        for (const auto& [name, value] : given->dictionary()) {
            if (!safePragmaWord(name) || !safePragmaWord(value.stringValue()))
                continue;
            if (name == "journal_mode")
                pragmas[0].second = value.stringValue();
            else
                pragmas.emplace_back(name, value.stringValue());
        }
    pragmas.emplace_back("synchronous", "NORMAL");
    for (const auto& [name, value] : pragmas)
        if (!store->m_writer->exec("PRAGMA " + name + " = " + value, &underlying)) {
            if (error)
                *error = openFailure(path, underlying);
            return nullptr;
        }

    sqlite3_wal_hook(
        store->m_writer->handle(),
        [](void* context, sqlite3*, const char*, int pages) {
            static_cast<SQLiteStore*>(context)->m_journalPages = pages;
            return SQLITE_OK;
        },
        store.get());

    bool migrate = options["NSMigratePersistentStoresAutomaticallyOption"].boolValue();
    if (!store->migrate(migrate, existed, error))
        return nullptr;
    for (const EntityDescription* e : store->m_model->entities()) {
        std::vector<size_t> slots(e->valueSlotCount());
        for (size_t s = 0; s < slots.size(); ++s)
            slots[s] = s;
        store->m_selectAll.push_back(selectList(*e, slots));
    }
    return store;
}

bool SQLiteStore::migrate(bool allowed, bool existed, Foundation::ErrorPtr* error)
{
    SQLiteConnection& db = *m_writer;
    Foundation::ErrorPtr underlying;
    std::string recordedText;
    auto current = schemaLines(*m_model);
    std::string currentText = joinLines(current);
    auto failure = readRecordedSchema(db, recordedText, underlying);
    const auto recorded = splitLines(recordedText);
    if (!failure && !recordedText.empty() && recordedText != currentText)
        failure = checkRecordedSchema(recorded, current, allowed);
    // A file that was there before holds a store: one with no recorded schema and none of the
    // model's tables (an empty file, what a full disk or a cut copy leaves) holds none.
    if (!failure && existed && recordedText.empty() && !holdsATableOf(db, *m_model, underlying))
        failure = MigrationFailure{FileReadCorruptFileError, NoStoreInFile};
    // A file written with another model takes new columns only when migrating is allowed.
    const bool mayAddColumns = allowed || recordedText.empty();
    for (const EntityDescription* e : m_model->entities())
        if (!failure)
            failure = migrateTable(db, *e, recorded, mayAddColumns, underlying);
    if (!failure)
        failure = createJoinTables(db, recorded, underlying);
    if (!failure && recordedText != currentText)
        failure = recordSchema(db, currentText, underlying);
    if (!failure && !db.exec("COMMIT", &underlying))
        failure = MigrationFailure{MigrationError, "The migration could not be committed."};
    if (failure) {
        db.exec("ROLLBACK");
        if (error)
            *error = failure->code == PersistentStoreOpenError
                         ? openFailure(m_path, underlying)
                         : storeError(failure->code, failure->description, m_path, underlying);
        return false;
    }
    readMaxKeys(db);
    return true;
}

// A table or column the file says it was written with but lacks: the file was damaged (a table
// dropped, a column removed, a copy of another file), so its rows cannot be trusted.
SQLiteStore::MigrationFailure SQLiteStore::lacking(const std::string& what)
{
    return {FileReadCorruptFileError, "The store lacks " + what + " that it was written with."};
}

// Whether any of the model's entity tables is in the file.
bool SQLiteStore::holdsATableOf(SQLiteConnection& db, const ManagedObjectModel& model,
                                Foundation::ErrorPtr& underlying)
{
    auto* find = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", &underlying);
    if (!find)
        return false;
    bool found = false;
    for (const EntityDescription* e : model.entities()) {
        find->bind(1, Foundation::Value(e->name()));
        found = find->step();
        find->reset();
        if (found)
            break;
    }
    return found;
}

// Opens the migration's transaction and reads the schema the file was written with (empty for
// a new file).
std::optional<SQLiteStore::MigrationFailure> SQLiteStore::readRecordedSchema(SQLiteConnection& db,
                                                                             std::string& recordedText,
                                                                             Foundation::ErrorPtr& underlying)
{
    const MigrationFailure openFailed{PersistentStoreOpenError, ""};
    if (!db.exec("BEGIN IMMEDIATE", &underlying))
        return openFailed;
    if (!db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + MetadataTable +
                     " (\"key\" TEXT PRIMARY KEY, \"value\")",
                 &underlying))
        return openFailed;
    auto* read =
        db.prepare(std::string("SELECT \"value\" FROM ") + MetadataTable + " WHERE \"key\" = ?", &underlying);
    if (!read)
        return openFailed;
    read->bind(1, Foundation::Value("schema"));
    if (read->step())
        recordedText = read->rawValue(0).stringValue();
    read->reset();
    return std::nullopt;
}

// A file written with another model opens only when migrating is allowed, when that model was an
// earlier one of this model (the model has everything it recorded: migration only adds) and
// when every property it recorded is read alike by the model's property of that name. A file
// recording what the model lacks was written by a model this one does not know, as a newer
// version of the application's is: opening it would drop what that model keeps there.
std::optional<SQLiteStore::MigrationFailure>
SQLiteStore::checkRecordedSchema(const std::map<std::string, std::string>& recorded,
                                 const std::map<std::string, std::string>& current, bool allowed)
{
    if (!allowed)
        return MigrationFailure{PersistentStoreIncompatibleVersionHashError, IncompatibleModel};
    for (const auto& [key, what] : recorded) {
        auto it = current.find(key);
        if (it == current.end())
            return MigrationFailure{MigrationMissingSourceModelError,
                                    "The store was written by a model this one does not know (a newer "
                                    "one?): the model has no " +
                                        key + "."};
        if (!compatible(what, it->second))
            return MigrationFailure{MigrationError, "The store cannot be migrated: " + key +
                                                        " changed from \"" + what + "\" to \"" + it->second +
                                                        "\"."};
    }
    return std::nullopt;
}

// The entity's table, made or given the columns it lacks, and the indexes of its indexed
// attributes and to-one relationships.
std::optional<SQLiteStore::MigrationFailure>
SQLiteStore::migrateTable(SQLiteConnection& db, const EntityDescription& e,
                          const std::map<std::string, std::string>& recorded, bool mayAddColumns,
                          Foundation::ErrorPtr& underlying)
{
    auto run = [&](const std::string& sql) { return db.exec(sql, &underlying); };
    const std::string table = tableName(e);
    std::vector<std::string> existing;
    {
        auto* info = db.prepare("PRAGMA table_info(" + table + ")", &underlying);
        if (!info)
            return MigrationFailure{MigrationError, "The store's tables could not be read."};
        while (info->step())
            existing.push_back(info->rawValue(1).stringValue());
        info->reset();
    }
    if (existing.empty()) {
        if (recorded.contains("entity " + e.name()))
            return lacking("the table " + table);
        std::string sql = "CREATE TABLE " + table + " (" + KeyColumnName + " INTEGER PRIMARY KEY";
        for (size_t slot = 0; slot < e.valueSlotCount(); ++slot) {
            const Property& p = e.valueSlotProperty(slot);
            sql += ", " + quoteIdentifier(p.name) + " " + sqlType(p);
        }
        if (!run(sql + ")"))
            return MigrationFailure{MigrationError, "A table could not be created."};
    } else {
        for (size_t slot = 0; slot < e.valueSlotCount(); ++slot) {
            const Property& p = e.valueSlotProperty(slot);
            if (std::find(existing.begin(), existing.end(), p.name) != existing.end())
                continue;
            if (recorded.contains("property " + e.name() + "." + p.name))
                return lacking("the column " + table + "." + quoteIdentifier(p.name));
            if (auto failure = addColumn(db, table, p, mayAddColumns, underlying))
                return failure;
        }
    }
    for (size_t slot = 0; slot < e.valueSlotCount(); ++slot) {
        const Property& p = e.valueSlotProperty(slot);
        if (p.isAttribute() && !p.attribute->indexed)
            continue;
        if (!run("CREATE INDEX IF NOT EXISTS " + quoteIdentifier("_index_" + e.name() + "_" + p.name) +
                 " ON " + table + " (" + quoteIdentifier(p.name) + ")"))
            return MigrationFailure{MigrationError, "An index could not be created."};
    }
    return std::nullopt;
}

// A column for a property the table lacks, filled with the attribute's default value.
std::optional<SQLiteStore::MigrationFailure> SQLiteStore::addColumn(SQLiteConnection& db,
                                                                    const std::string& table,
                                                                    const Property& p, bool mayAddColumns,
                                                                    Foundation::ErrorPtr& underlying)
{
    if (!mayAddColumns)
        return MigrationFailure{PersistentStoreIncompatibleVersionHashError, IncompatibleModel};
    if (!db.exec("ALTER TABLE " + table + " ADD COLUMN " + quoteIdentifier(p.name) + " " + sqlType(p),
                 &underlying))
        return MigrationFailure{MigrationError, "A column could not be added."};
    if (p.isAttribute() && !p.attribute->defaultValue.isNull()) {
        auto* fill = db.prepare("UPDATE " + table + " SET " + quoteIdentifier(p.name) + " = ?", &underlying);
        if (!fill)
            return MigrationFailure{MigrationError, "A new column could not be filled."};
        fill->bind(1, p.attribute->defaultValue);
        fill->step();
        bool ok = fill->ok();
        fill->reset();
        if (!ok)
            return MigrationFailure{MigrationError, "A new column could not be filled."};
    }
    return std::nullopt;
}

// The tables of the many-to-many relationships; one that the file recorded must be there.
std::optional<SQLiteStore::MigrationFailure>
SQLiteStore::createJoinTables(SQLiteConnection& db, const std::map<std::string, std::string>& recorded,
                              Foundation::ErrorPtr& underlying)
{
    auto run = [&](const std::string& sql) { return db.exec(sql, &underlying); };
    auto* find = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", &underlying);
    if (!find)
        return MigrationFailure{MigrationError, "The store's tables could not be read."};
    for (const auto& join : m_model->joinTables()) {
        std::string name = quoteIdentifier(join.name);
        if (recorded.contains("property " + join.source->name() + "." + join.sourceProperty->name)) {
            find->bind(1, Foundation::Value(join.name));
            const bool present = find->step();
            find->reset();
            if (!present)
                return lacking("the table " + name);
        }
        if (!run("CREATE TABLE IF NOT EXISTS " + name +
                 " (\"source\" INTEGER NOT NULL, \"target\" INTEGER NOT NULL, PRIMARY KEY (\"source\", "
                 "\"target\"))"
                 " WITHOUT ROWID") ||
            !run("CREATE INDEX IF NOT EXISTS " + quoteIdentifier("_index" + join.name + "_target") + " ON " +
                 name + " (\"target\")"))
            return MigrationFailure{MigrationError, "A relationship table could not be created."};
    }
    return std::nullopt;
}

std::optional<SQLiteStore::MigrationFailure> SQLiteStore::recordSchema(SQLiteConnection& db,
                                                                       const std::string& currentText,
                                                                       Foundation::ErrorPtr& underlying)
{
    auto* record =
        db.prepare(std::string("INSERT OR REPLACE INTO ") + MetadataTable + " VALUES (?, ?)", &underlying);
    if (!record)
        return MigrationFailure{MigrationError, "The schema could not be recorded."};
    record->bind(1, Foundation::Value("schema"));
    record->bind(2, Foundation::Value(currentText));
    record->step();
    bool ok = record->ok();
    record->reset();
    if (!ok)
        return MigrationFailure{MigrationError, "The schema could not be recorded."};
    return std::nullopt;
}

// The largest primary key of each entity, where new objects' keys continue.
void SQLiteStore::readMaxKeys(SQLiteConnection& db)
{
    Foundation::ErrorPtr underlying;
    m_maxKeys.assign(m_model->entityCount(), 0);
    for (const EntityDescription* e : m_model->entities()) {
        auto* max =
            db.prepare("SELECT max(" + std::string(KeyColumnName) + ") FROM " + tableName(*e), &underlying);
        if (max && max->step())
            m_maxKeys[e->index()] = max->integer(0);
        if (max)
            max->reset();
    }
}

SQLiteStore::ConnectionLease SQLiteStore::reader(Foundation::ErrorPtr* error)
{
    Reader reader;
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_readers.empty()) {
            reader = std::move(m_readers.back());
            m_readers.pop_back();
        }
    }
    if (!reader.connection) {
        reader.connection = SQLiteConnection::open(m_path, false, error);
        if (!reader.connection)
            return ConnectionLease(this, std::move(reader));
    }
    uint64_t commits = m_commits.load();
    if (reader.snapshot && reader.snapshot != commits) {
        reader.connection->exec("COMMIT");
        reader.snapshot = 0;
    }
    if (!reader.snapshot && reader.connection->exec("BEGIN"))
        reader.snapshot = commits;
    return ConnectionLease(this, std::move(reader));
}

void SQLiteStore::giveBack(Reader reader)
{
    std::lock_guard lock(m_poolMutex);
    m_readers.push_back(std::move(reader));
}

Foundation::Value SQLiteStore::slotValue(const Row& row, int column, const Property& property)
{
    if (property.isAttribute())
        return row.value(column, property.attribute->type);
    return row.isNull(column) ? Foundation::Value() : Foundation::Value(row.integer(column));
}

SlotValues SQLiteStore::rowValues(const Row& row, const EntityDescription& entity)
{
    size_t slots = entity.valueSlotCount();
    // Read first, so the block is made just large enough.
    std::vector<std::pair<size_t, Foundation::Value>> read;
    size_t bytes = 0;
    for (size_t s = 0; s < slots; ++s)
        if (!row.isNull(int(s + 1))) {
            read.emplace_back(s, slotValue(row, int(s + 1), entity.valueSlotProperty(s)));
            bytes += SlotValues::encodedSize(read.back().second);
        }
    SlotValues values(slots, bytes);
    for (const auto& [slot, value] : read)
        values.set(slot, value);
    return values;
}

namespace {

// Prepares the text, lets `bind` bind its parameters and hands every row to `row`.
template <class Bind>
bool runStatement(SQLiteConnection& db, const std::string& sql, Bind&& bind,
                  const SQLiteStore::RowHandler& row, Foundation::ErrorPtr* error)
{
    auto* statement = db.prepare(sql, error);
    if (!statement)
        return false;
    bind(*statement);
    while (statement->step())
        row(*statement);
    bool ok = statement->ok();
    if (!ok && error)
        *error = db.lastError();
    statement->reset();
    return ok;
}

bool runRows(SQLiteConnection& db, const std::string& sql, const std::vector<Foundation::Value>& bindings,
             const SQLiteStore::RowHandler& row, Foundation::ErrorPtr* error)
{
    return runStatement(
        db, sql,
        [&](SQLiteConnection::Statement& statement) {
            for (size_t i = 0; i < bindings.size(); ++i)
                statement.bind(int(i + 1), bindings[i]);
        },
        row, error);
}

// selectWhereEqual's texts by entity, up to four slots below 2048, and whether a limit is bound;
// nothing for other look-ups (their text is made each time).
std::optional<uint64_t> equalityTextKey(const EntityDescription& entity,
                                        std::span<const SQLiteStore::SlotEquals> terms, bool limited)
{
    if (terms.empty() || terms.size() > 4 || entity.index() >= (1u << 16))
        return std::nullopt;
    uint64_t key =
        (uint64_t(entity.index()) << 48) | (uint64_t(limited) << 47) | (uint64_t(terms.size()) << 44);
    for (size_t i = 0; i < terms.size(); ++i) {
        if (terms[i].slot >= 2048)
            return std::nullopt;
        key |= uint64_t(terms[i].slot) << (11 * i);
    }
    return key;
}

} // namespace

std::string SQLiteStore::selectText(const EntityDescription& entity, const std::vector<size_t>& slots) const
{
    std::string out;
    appendSelectText(out, entity, slots);
    return out;
}

void SQLiteStore::appendSelectText(std::string& out, const EntityDescription& entity,
                                   const std::vector<size_t>& slots) const
{
    bool all = slots.size() == entity.valueSlotCount();
    for (size_t s = 0; all && s < slots.size(); ++s)
        all = slots[s] == s;
    if (all)
        out += m_selectAll[entity.index()];
    else
        out += selectList(entity, slots);
}

bool SQLiteStore::select(const Query& query, const RowHandler& row, Foundation::ErrorPtr* error)
{
    auto db = reader(error);
    if (!db)
        return false;
    // Built in one buffer: a look-up by key runs this for every row an import writes.
    std::string sql;
    sql.reserve(200 + (query.where ? query.where->text.size() : 0));
    appendSelectText(sql, *query.entity, query.slots);
    std::vector<Foundation::Value> bindings;
    bindings.reserve((query.where ? query.where->bindings.size() : 0) + 1);
    if (query.where) {
        sql.append(" WHERE ").append(query.where->text);
        bindings = query.where->bindings;
    }
    if (query.orderByKey)
        sql.append(" ORDER BY ").append(keyColumn("t0"));
    if (query.limit >= 0) {
        sql += " LIMIT ?";
        bindings.push_back(Foundation::Value(query.limit));
    }
    return runRows(*db, sql, bindings, row, error);
}

bool SQLiteStore::selectKeys(const EntityDescription& entity, const std::vector<size_t>& slots,
                             const std::vector<int64_t>& keys, const RowHandler& row,
                             Foundation::ErrorPtr* error)
{
    if (keys.empty())
        return true;
    auto db = reader(error);
    if (!db)
        return false;
    for (size_t start = 0; start < keys.size();) {
        size_t n = std::min<size_t>(keys.size() - start, 200);
        size_t padded = chunkSize(n);
        std::string sql = selectText(entity, slots) + " WHERE " + keyColumn("t0") + " IN (";
        std::vector<Foundation::Value> bindings;
        for (size_t i = 0; i < padded; ++i) {
            sql += i ? ", ?" : "?";
            bindings.push_back(Foundation::Value(keys[start + std::min(i, n - 1)]));
        }
        if (!runRows(*db, sql + ")", bindings, row, error))
            return false;
        start += n;
    }
    return true;
}

std::string SQLiteStore::equalityCondition(const EntityDescription& entity, std::span<const size_t> slots)
{
    std::string out;
    out.reserve(16 + slots.size() * 40);
    if (slots.size() > 1)
        out += '(';
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i)
            out += " AND ";
        out.append("(").append(column("t0", entity.valueSlotProperty(slots[i]))).append(" IS ?)");
    }
    if (slots.size() > 1)
        out += ')';
    return out;
}

bool SQLiteStore::selectWhereEqual(const EntityDescription& entity, std::span<const SlotEquals> terms,
                                   int64_t limit, const RowHandler& row, Foundation::ErrorPtr* error)
{
    auto db = reader(error);
    if (!db)
        return false;
    auto makeText = [&] {
        std::vector<size_t> slots;
        for (const SlotEquals& term : terms)
            slots.push_back(term.slot);
        return m_selectAll[entity.index()] + " WHERE " + equalityCondition(entity, slots) + " ORDER BY " +
               keyColumn("t0") + (limit >= 0 ? " LIMIT ?" : "");
    };
    std::string uncached;
    const std::string* sql = &uncached;
    if (auto key = equalityTextKey(entity, terms, limit >= 0)) {
        std::lock_guard lock(m_textMutex);
        auto [it, made] = m_equalityTexts.try_emplace(*key);
        if (made)
            it->second = makeText();
        // Texts are never dropped, so the reference outlives the lock.
        sql = &it->second;
    } else {
        uncached = makeText();
    }
    return runStatement(
        *db, *sql,
        [&](SQLiteConnection::Statement& statement) {
            int index = 1;
            for (const SlotEquals& term : terms)
                statement.bindInteger(index++, term.value);
            if (limit >= 0)
                statement.bindInteger(index, limit);
        },
        row, error);
}

std::optional<size_t> SQLiteStore::count(const EntityDescription& entity,
                                         const std::optional<SQLFragment>& where, Foundation::ErrorPtr* error)
{
    auto db = reader(error);
    if (!db)
        return std::nullopt;
    std::string sql = "SELECT count(*) FROM " + tableName(entity) + " AS t0";
    std::vector<Foundation::Value> bindings;
    if (where) {
        sql += " WHERE " + where->text;
        bindings = where->bindings;
    }
    size_t n = 0;
    if (!runRows(
            *db, sql, bindings, [&](const Row& r) { n = size_t(r.integer(0)); }, error))
        return std::nullopt;
    return n;
}

bool SQLiteStore::joinedKeys(int joinIndex, bool fromSource, int64_t key, std::vector<int64_t>& out,
                             Foundation::ErrorPtr* error)
{
    auto db = reader(error);
    if (!db)
        return false;
    const auto& join = m_model->joinTables()[size_t(joinIndex)];
    std::string sql = std::string("SELECT ") + (fromSource ? "\"target\"" : "\"source\"") + " FROM " +
                      quoteIdentifier(join.name) + " WHERE " + (fromSource ? "\"source\"" : "\"target\"") +
                      " = ?";
    return runRows(
        *db, sql, {Foundation::Value(key)}, [&](const Row& r) { out.push_back(r.integer(0)); }, error);
}

std::string SQLiteStore::existsThroughToMany(const Property& relationship, const std::string& alias,
                                             const std::string& innerAlias,
                                             const std::string& condition) const
{
    const EntityDescription& destination = *relationship.destination;
    if (relationship.isManyToMany()) {
        const auto& join = m_model->joinTables()[size_t(relationship.joinIndex)];
        std::string joinAlias = innerAlias + "j";
        const char* mine = relationship.joinSource ? "\"source\"" : "\"target\"";
        const char* theirs = relationship.joinSource ? "\"target\"" : "\"source\"";
        return "EXISTS (SELECT 1 FROM " + quoteIdentifier(join.name) + " AS " + joinAlias + " JOIN " +
               tableName(destination) + " AS " + innerAlias + " ON " + keyColumn(innerAlias) + " = " +
               joinAlias + "." + theirs + " WHERE " + joinAlias + "." + mine + " = " + keyColumn(alias) +
               " AND (" + condition + "))";
    }
    return "EXISTS (SELECT 1 FROM " + tableName(destination) + " AS " + innerAlias + " WHERE " +
           column(innerAlias, *relationship.inverse) + " = " + keyColumn(alias) + " AND (" + condition + "))";
}

const std::string& SQLiteStore::insertSQL(const EntityDescription& e, bool batch)
{
    if (m_insertSQL.size() < m_model->entityCount())
        m_insertSQL.resize(m_model->entityCount());
    std::string& sql = m_insertSQL[e.index()][batch ? 1 : 0];
    if (sql.empty()) {
        std::string values = "(?";
        sql = "INSERT INTO " + tableName(e) + " (" + KeyColumnName;
        for (size_t slot = 0; slot < e.valueSlotCount(); ++slot) {
            sql += ", " + quoteIdentifier(e.valueSlotProperty(slot).name);
            values += ", ?";
        }
        values += ")";
        sql += ") VALUES " + values;
        for (size_t n = 1; batch && n < InsertBatch; ++n)
            sql += ", " + values;
    }
    return sql;
}

bool SQLiteStore::write(const Changes& changes, Foundation::ErrorPtr* error)
{
    std::lock_guard lock(m_writeMutex);
    SQLiteConnection& db = *m_writer;
    Foundation::ErrorPtr underlying;
    if (!db.exec("BEGIN IMMEDIATE", &underlying) || !writeInserts(db, changes.inserts, underlying) ||
        !writeUpdates(db, changes.updates, underlying) || !writeJoins(db, changes.joins, underlying) ||
        !writeDeletes(db, changes.deletes, underlying) || !commit(db, underlying)) {
        db.exec("ROLLBACK");
        if (error)
            *error = storeError(PersistentStoreSaveError, "The changes could not be written to the store.",
                                m_path, underlying);
        return false;
    }
    checkpointIfDue(db);
    return true;
}

// Inserted rows of one entity go InsertBatch to a statement (SQLite's work per statement is
// then done once for them), the rest one by one.
bool SQLiteStore::writeInserts(SQLiteConnection& db, const std::vector<RowWrite>& inserts,
                               Foundation::ErrorPtr& underlying)
{
    for (size_t first = 0; first < inserts.size();) {
        const EntityDescription& e = *inserts[first].entity;
        size_t last = first;
        while (last < inserts.size() && inserts[last].entity == &e)
            ++last;
        SQLiteConnection::Statement* batch = nullptr;
        SQLiteConnection::Statement* single = nullptr;
        const int columns = int(e.valueSlotCount()) + 1;
        for (size_t row = first; row < last;) {
            size_t rows = last - row >= InsertBatch ? InsertBatch : 1;
            auto*& statement = rows == 1 ? single : batch;
            if (!statement && !(statement = db.prepare(insertSQL(e, rows > 1), &underlying)))
                return false;
            // A statement comes reset with every parameter null, so only the set slots are bound.
            for (size_t n = 0; n < rows; ++n) {
                const RowWrite& w = inserts[row + n];
                int base = int(n) * columns;
                statement->bindInteger(base + 1, w.key);
                for (size_t slot = 0; slot < e.valueSlotCount(); ++slot)
                    if (!w.values->isNull(slot))
                        statement->bindSlot(base + int(slot) + 2, *w.values, slot);
            }
            if (!execute(db, statement, underlying))
                return false;
            row += rows;
        }
        first = last;
    }
    return true;
}

bool SQLiteStore::writeUpdates(SQLiteConnection& db, const std::vector<RowWrite>& updates,
                               Foundation::ErrorPtr& underlying)
{
    for (const RowWrite& w : updates) {
        const EntityDescription& e = *w.entity;
        std::string sql;
        for (size_t slot = 0; slot < e.valueSlotCount(); ++slot)
            if ((*w.changed)[slot])
                sql += (sql.empty() ? "" : ", ") + quoteIdentifier(e.valueSlotProperty(slot).name) + " = ?";
        if (sql.empty())
            continue;
        auto* statement = db.prepare(
            "UPDATE " + tableName(e) + " SET " + sql + " WHERE " + KeyColumnName + " = ?", &underlying);
        if (!statement)
            return false;
        int index = 1;
        for (size_t slot = 0; slot < e.valueSlotCount(); ++slot)
            if ((*w.changed)[slot])
                statement->bindSlot(index++, *w.values, slot);
        statement->bindInteger(index, w.key);
        if (!execute(db, statement, underlying))
            return false;
    }
    return true;
}

// Links added one after another go LinkBatch to a statement, the rest one by one, in the order
// made. Each join table's statements are looked up once per write.
bool SQLiteStore::writeJoins(SQLiteConnection& db, const std::vector<JoinWrite>& joins,
                             Foundation::ErrorPtr& underlying)
{
    struct JoinStatements {
        SQLiteConnection::Statement* links = nullptr; // LinkBatch links
        SQLiteConnection::Statement* link = nullptr;
        SQLiteConnection::Statement* unlink = nullptr;
    };
    std::vector<JoinStatements> joinStatements(m_model->joinTables().size());
    for (size_t first = 0; first < joins.size();) {
        const JoinWrite& j = joins[first];
        JoinStatements& statements = joinStatements[size_t(j.joinIndex)];
        if (!statements.link) {
            std::string name = quoteIdentifier(m_model->joinTables()[size_t(j.joinIndex)].name);
            std::string link = "INSERT OR IGNORE INTO " + name + " (\"source\", \"target\") VALUES (?, ?)";
            std::string links = link;
            for (size_t n = 1; n < LinkBatch; ++n)
                links += ", (?, ?)";
            statements.links = db.prepare(links, &underlying);
            statements.link = db.prepare(link, &underlying);
            statements.unlink =
                db.prepare("DELETE FROM " + name + " WHERE \"source\" = ? AND \"target\" = ?", &underlying);
            if (!statements.links || !statements.link || !statements.unlink)
                return false;
        }
        size_t run = 0;
        while (first + run < joins.size() && run < LinkBatch && joins[first + run].present &&
               joins[first + run].joinIndex == j.joinIndex)
            ++run;
        SQLiteConnection::Statement* statement = statements.links;
        if (run < LinkBatch) {
            run = 1;
            statement = j.present ? statements.link : statements.unlink;
        }
        for (size_t n = 0; n < run; ++n) {
            statement->bindInteger(int(2 * n + 1), joins[first + n].source);
            statement->bindInteger(int(2 * n + 2), joins[first + n].target);
        }
        if (!execute(db, statement, underlying))
            return false;
        first += run;
    }
    return true;
}

// Each deleted row goes with its links in every join table it takes part in.
bool SQLiteStore::writeDeletes(SQLiteConnection& db,
                               const std::vector<std::pair<const EntityDescription*, int64_t>>& deletes,
                               Foundation::ErrorPtr& underlying)
{
    for (const auto& [entity, key] : deletes) {
        auto* statement =
            db.prepare("DELETE FROM " + tableName(*entity) + " WHERE " + KeyColumnName + " = ?", &underlying);
        if (!statement)
            return false;
        statement->bindInteger(1, key);
        if (!execute(db, statement, underlying))
            return false;
        for (const auto& join : m_model->joinTables()) {
            for (bool source : {true, false}) {
                if ((source ? join.source : join.target) != entity)
                    continue;
                auto* unlink = db.prepare("DELETE FROM " + quoteIdentifier(join.name) + " WHERE " +
                                              (source ? "\"source\"" : "\"target\"") + " = ?",
                                          &underlying);
                if (!unlink)
                    return false;
                unlink->bindInteger(1, key);
                if (!execute(db, unlink, underlying))
                    return false;
            }
        }
    }
    return true;
}

bool SQLiteStore::commit(SQLiteConnection& db, Foundation::ErrorPtr& underlying)
{
    // Idle readers let go of their snapshots, so the journal can be checkpointed.
    std::lock_guard poolLock(m_poolMutex);
    for (Reader& reader : m_readers)
        if (reader.snapshot) {
            reader.connection->exec("COMMIT");
            reader.snapshot = 0;
        }
    if (!db.exec("COMMIT", &underlying))
        return false;
    m_commits.fetch_add(1);
    return true;
}

void SQLiteStore::checkpointIfDue(SQLiteConnection& db)
{
    constexpr int CheckpointPages = 1000;
    if (m_journalPages >= std::max(CheckpointPages, m_checkpointAt)) {
        int logPages = 0, copied = 0;
        sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
        // Frames a busy reader still holds are tried again only after as many more.
        m_checkpointAt = logPages - copied + CheckpointPages;
    }
}

} // namespace CoreData
