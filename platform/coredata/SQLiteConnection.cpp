#include "platform/coredata/SQLiteConnection.h"

#include "platform/coredata/Predicate.h"
#include "platform/foundation/Date.h"

#include <sqlite3.h>

namespace CoreData {

namespace {

// SQLite's error, with the system's error number beneath it when SQLite met one (a refused write,
// a full disk), so that what failed can be told from what was wrong with the file.
Foundation::ErrorPtr sqliteError(int code, const char* message, int systemError)
{
    Foundation::Dictionary info{{Foundation::LocalizedDescriptionKey, std::string(message ? message : "")}};
    if (systemError != 0)
        info.set(Foundation::UnderlyingErrorKey,
                 Foundation::Value(Foundation::Error::create(Foundation::POSIXErrorDomain, systemError)));
    return Foundation::Error::create(SQLiteErrorDomain, code, std::move(info));
}

// Statements beyond this many are dropped all at once: fetch shapes repeat, so the cache
// refills with the ones in use.
constexpr size_t MaxCachedStatements = 256;

// SQLite keeps process-wide allocation statistics under one mutex that every allocation of
// every connection takes, so a save writing while another context fetches would queue on it.
// Nothing here reads them. The setting only takes before the library's first use, hence at
// start-up.
[[maybe_unused]] const bool s_memoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

} // namespace

std::string quoteIdentifier(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    for (char c : name) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

SQLiteConnection::Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

void SQLiteConnection::Statement::bind(int index, const Foundation::Value& value)
{
    bindValue(index, value, SQLITE_TRANSIENT);
}

void SQLiteConnection::Statement::bindSlot(int index, const SlotValues& values, size_t slot)
{
    using Kind = SlotValues::Field::Kind;
    SlotValues::Field field = values.field(slot);
    switch (field.kind) {
    case Kind::Null:
        sqlite3_bind_null(m_statement, index);
        break;
    case Kind::Bool:
    case Kind::Integer:
        sqlite3_bind_int64(m_statement, index, field.integer);
        break;
    case Kind::Real:
        sqlite3_bind_double(m_statement, index, field.real);
        break;
    case Kind::Date:
        sqlite3_bind_double(m_statement, index,
                            Foundation::Date(field.real).timeIntervalSinceReferenceDate());
        break;
    case Kind::String:
        sqlite3_bind_text(m_statement, index, field.bytes.data(), int(field.bytes.size()), SQLITE_STATIC);
        break;
    case Kind::Data:
        sqlite3_bind_blob(m_statement, index, field.bytes.data(), int(field.bytes.size()), SQLITE_STATIC);
        break;
    }
}

void SQLiteConnection::Statement::bindValue(int index, const Foundation::Value& value,
                                            void (*lifetime)(void*))
{
    using Type = Foundation::Value::Type;
    switch (value.type()) {
    case Type::Null:
        sqlite3_bind_null(m_statement, index);
        break;
    case Type::Bool:
        sqlite3_bind_int64(m_statement, index, value.boolValue() ? 1 : 0);
        break;
    case Type::Integer:
        sqlite3_bind_int64(m_statement, index,
                           value.isUnsignedInteger() ? int64_t(value.unsignedLongLongValue())
                                                     : value.integerValue());
        break;
    case Type::Real:
    case Type::Decimal:
        sqlite3_bind_double(m_statement, index, value.doubleValue());
        break;
    case Type::String: {
        const std::string& s = value.string();
        sqlite3_bind_text(m_statement, index, s.data(), int(s.size()), lifetime);
        break;
    }
    case Type::Data: {
        const Foundation::Data& d = value.data();
        sqlite3_bind_blob(m_statement, index, d.bytes(), int(d.length()), lifetime);
        break;
    }
    case Type::Date:
        sqlite3_bind_double(m_statement, index, value.date().timeIntervalSinceReferenceDate());
        break;
    default:
        sqlite3_bind_null(m_statement, index);
        break;
    }
}

void SQLiteConnection::Statement::bindInteger(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

bool SQLiteConnection::Statement::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_ok = rc == SQLITE_DONE;
    return false;
}

void SQLiteConnection::Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_ok = true;
}

int SQLiteConnection::Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool SQLiteConnection::Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t SQLiteConnection::Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string_view SQLiteConnection::Statement::text(int column) const
{
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_statement, column)))
                : std::string_view();
}

Foundation::Value SQLiteConnection::Statement::value(int column, AttributeType type) const
{
    using Foundation::Value;
    if (isNull(column))
        return Value();
    switch (type) {
    case AttributeType::Integer16:
        return Value::number(sqlite3_column_int64(m_statement, column), 's');
    case AttributeType::Integer32:
        return Value::number(sqlite3_column_int64(m_statement, column), 'i');
    case AttributeType::Integer64:
        return Value::number(sqlite3_column_int64(m_statement, column), 'q');
    case AttributeType::Boolean:
        return Value(sqlite3_column_int64(m_statement, column) != 0);
    case AttributeType::Float:
        return Value(float(sqlite3_column_double(m_statement, column)));
    case AttributeType::Double:
        return Value(sqlite3_column_double(m_statement, column));
    case AttributeType::String: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return Value(std::string(text, size_t(sqlite3_column_bytes(m_statement, column))));
    }
    case AttributeType::Date:
        return Value(Foundation::Date::fromReferenceDate(sqlite3_column_double(m_statement, column)));
    case AttributeType::Binary: {
        const void* bytes = sqlite3_column_blob(m_statement, column);
        return Value(Foundation::Data(bytes, size_t(sqlite3_column_bytes(m_statement, column))));
    }
    }
    return Value();
}

Foundation::Value SQLiteConnection::Statement::rawValue(int column) const
{
    using Foundation::Value;
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Value(int64_t(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT:
        return value(column, AttributeType::String);
    case SQLITE_BLOB:
        return value(column, AttributeType::Binary);
    default:
        return Value();
    }
}

std::unique_ptr<SQLiteConnection> SQLiteConnection::open(const std::string& path, bool create,
                                                         Foundation::ErrorPtr* error)
{
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc),
                                 db ? sqlite3_system_errno(db) : 0);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Other connections (another context's fetch, another coordinator) may hold the write
    // lock for a moment.
    sqlite3_busy_timeout(db, 10000);
    // Pages of the file are read through a mapping rather than a system call each.
    sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    Predicate::registerSQLFunctions(db);
    return std::make_unique<SQLiteConnection>(Key(), db);
}

SQLiteConnection::~SQLiteConnection()
{
    m_statements.clear();
    sqlite3_close(m_db);
}

SQLiteConnection::Statement* SQLiteConnection::prepare(const std::string& sql, Foundation::ErrorPtr* error)
{
    if (auto it = m_statements.find(sql); it != m_statements.end()) {
        it->second->reset();
        return it->second.get();
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
        if (error)
            *error = lastError();
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (m_statements.size() >= MaxCachedStatements)
        m_statements.clear();
    auto& slot = m_statements[sql];
    slot = std::make_unique<Statement>(statement);
    return slot.get();
}

bool SQLiteConnection::exec(const std::string& sql, Foundation::ErrorPtr* error)
{
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = lastError();
    return false;
}

Foundation::ErrorPtr SQLiteConnection::lastError() const
{
    return sqliteError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db), sqlite3_system_errno(m_db));
}

int SQLiteConnection::lastErrorCode() const
{
    return sqlite3_errcode(m_db);
}

} // namespace CoreData
