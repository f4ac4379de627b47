#include "platform/coredata/detail/FetchExecutor.h"

#include "platform/coredata/detail/ObjectAccess.h"
#include "platform/coredata/detail/PendingChanges.h"
#include "platform/coredata/detail/PredicateNode.h"
#include "platform/coredata/detail/SQLiteStore.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace CoreData {

using Foundation::Value;
using Property = EntityDescription::Property;
using Values = std::vector<Value>;

struct FetchExecutor::Spec {
    enum class Mode { Objects, Keys };
    const EntityDescription* entity = nullptr;
    const Predicate* predicate = nullptr;
    // Exact conditions on slots, besides the predicate.
    std::vector<std::pair<size_t, Value>> equalities;
    const std::vector<SortDescriptor>* sorts = nullptr;
    size_t limit = 0;
    size_t offset = 0;
    size_t batchSize = 0;
    Mode mode = Mode::Objects;
};

struct FetchExecutor::Entry {
    static constexpr uint32_t NoRow = uint32_t(-1);
    int64_t key = 0;
    std::shared_ptr<ManagedObject> object;
    Values sortValues;
    // A store row read for its keys only: its place among the rows read, whose sort values are
    // kept together (sortValues stays empty).
    uint32_t row = NoRow;
};

namespace {

const std::vector<SortDescriptor> s_noSorts;

SQLColumnResolver resolverFor(const EntityDescription& entity, std::string alias)
{
    return [&entity, alias = std::move(alias)](std::string_view keyPath) -> std::optional<SQLColumn> {
        const Property* p = entity.propertyNamed(keyPath);
        if (!p || !p->isAttribute())
            return std::nullopt;
        return SQLColumn{SQLiteStore::column(alias, *p), storageKind(p->attribute->type)};
    };
}

std::optional<SQLFragment> combine(std::vector<SQLFragment> parts, const char* op)
{
    if (parts.empty())
        return std::nullopt;
    if (parts.size() == 1)
        return std::move(parts.front());
    SQLFragment out;
    for (auto& part : parts) {
        out.text += (out.text.empty() ? "(" : std::string(") ") + op + " (") + part.text;
        for (auto& b : part.bindings)
            out.bindings.push_back(std::move(b));
    }
    out.text += ")";
    return out;
}

// "attribute == number" over a numeric attribute: the look-up an import makes for each row.
struct EqualityTerm {
    size_t slot;
    const Value* constant;
};

bool numericEqualityTerm(const EntityDescription& entity, const Predicate::Node& node,
                         std::vector<EqualityTerm>& terms)
{
    if (node.kind != Predicate::Node::Kind::Comparison || node.op != Predicate::Operator::EqualTo ||
        node.modifier != Predicate::Modifier::Direct || node.options != 0 ||
        node.lhs.kind != PredicateExpression::Kind::KeyPath ||
        node.rhs.kind != PredicateExpression::Kind::Constant)
        return false;
    const Property* p = entity.propertyNamed(node.lhs.keyPath);
    if (!p || !p->isAttribute())
        return false;
    SQLStorageKind kind = storageKind(p->attribute->type);
    if (kind != SQLStorageKind::Integer && kind != SQLStorageKind::Boolean && kind != SQLStorageKind::Real)
        return false;
    // Constants whose storage form is the integer itself; the rest take the general translation.
    const Value& constant = node.rhs.constant;
    if (!constant.isNumber() || constant.isDecimal() || constant.isReal())
        return false;
    if (constant.isUnsignedInteger() &&
        constant.unsignedLongLongValue() > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
    terms.push_back({p->slot, &constant});
    return true;
}

// One numeric equality, or a conjunction of them (not nested).
bool numericEqualityTerms(const EntityDescription& entity, const Predicate::Node& node,
                          std::vector<EqualityTerm>& terms)
{
    if (node.kind != Predicate::Node::Kind::And)
        return numericEqualityTerm(entity, node, terms);
    if (node.children.empty())
        return false;
    for (const auto& child : node.children)
        if (!numericEqualityTerm(entity, PredicateAccess::node(child), terms))
            return false;
    return true;
}

// The terms in SQL, as Predicate::toSQL writes them: "(t0."a" IS ?)", or "((...) AND (...))".
SQLFragment equalitySQL(const EntityDescription& entity, const std::vector<EqualityTerm>& terms)
{
    std::vector<size_t> slots;
    SQLFragment out;
    for (const EqualityTerm& term : terms) {
        slots.push_back(term.slot);
        out.bindings.push_back(Value(int64_t(term.constant->longLongValue())));
    }
    out.text = SQLiteStore::equalityCondition(entity, slots);
    return out;
}

// Splits a predicate into what SQL says exactly and what must be evaluated on objects.
class Planner {
public:
    Planner(const EntityDescription& entity, const SQLiteStore* store,
            std::function<bool(const Property&)> linksSettled)
        : m_entity(entity), m_store(store), m_linksSettled(std::move(linksSettled))
    {
    }

    void plan(const Predicate& predicate)
    {
        // The common case, a predicate SQL says whole, in one translation.
        if (m_store && pushed.empty() && residual.empty()) {
            // Its SQL is left to the store's look-up by equal slots (see FetchExecutor::run).
            if (numericEqualityTerms(m_entity, PredicateAccess::node(predicate), equalityTerms)) {
                equality = std::make_pair(equalityTerms.front().slot, *equalityTerms.front().constant);
                return;
            }
            equalityTerms.clear();
            if (auto fragment = predicate.toSQL(resolverFor(m_entity, "t0"), true)) {
                noteEqualities(predicate);
                pushed.push_back(std::move(*fragment));
                return;
            }
        }
        planParts(predicate);
    }

    void planParts(const Predicate& predicate)
    {
        const auto& node = PredicateAccess::node(predicate);
        if (node.kind == Predicate::Node::Kind::And) {
            for (const auto& child : node.children)
                planParts(child);
            return;
        }
        noteEquality(node);
        noteMembership(node);
        if (auto fragment = push(predicate))
            pushed.push_back(std::move(*fragment));
        else
            residual.push_back(predicate);
    }

    std::vector<SQLFragment> pushed;
    std::vector<Predicate> residual;
    // The whole predicate when it is a conjunction of numeric equalities.
    std::vector<EqualityTerm> equalityTerms;
    // slot == constant, to find pending candidates quickly.
    std::optional<std::pair<size_t, Value>> equality;
    // slot IN constants (numbers or dates), the same for a batch of values (an import's keys).
    std::optional<std::pair<size_t, const Foundation::Array*>> membership;

private:
    void noteEqualities(const Predicate& predicate)
    {
        const auto& node = PredicateAccess::node(predicate);
        if (node.kind == Predicate::Node::Kind::And)
            for (const auto& child : node.children)
                noteEqualities(child);
        else {
            noteEquality(node);
            noteMembership(node);
        }
    }

    void noteMembership(const Predicate::Node& node)
    {
        if (membership || node.kind != Predicate::Node::Kind::Comparison || node.op != Predicate::Operator::In ||
            node.modifier != Predicate::Modifier::Direct || node.options != 0 ||
            node.lhs.kind != PredicateExpression::Kind::KeyPath ||
            node.rhs.kind != PredicateExpression::Kind::Constant || !node.rhs.constant.isArray())
            return;
        const Foundation::Array& values = node.rhs.constant.array();
        if (!std::all_of(values.begin(), values.end(), [](const Value& v) { return equalityHash(v).has_value(); }))
            return;
        const Property* p = m_entity.propertyNamed(node.lhs.keyPath);
        if (p && p->isAttribute())
            membership = std::make_pair(p->slot, &values);
    }

    void noteEquality(const Predicate::Node& node)
    {
        using Kind = PredicateExpression::Kind;
        if (equality || node.kind != Predicate::Node::Kind::Comparison ||
            node.op != Predicate::Operator::EqualTo || node.modifier != Predicate::Modifier::Direct ||
            node.options != 0)
            return;
        const PredicateExpression* key = nullptr;
        const PredicateExpression* constant = nullptr;
        if (node.lhs.kind == Kind::KeyPath && node.rhs.kind == Kind::Constant)
            key = &node.lhs, constant = &node.rhs;
        else if (node.rhs.kind == Kind::KeyPath && node.lhs.kind == Kind::Constant)
            key = &node.rhs, constant = &node.lhs;
        if (!key || !equalityHash(constant->constant))
            return;
        const Property* p = m_entity.propertyNamed(key->keyPath);
        if (p && p->isAttribute())
            equality = std::make_pair(p->slot, constant->constant);
    }

    std::optional<SQLFragment> push(const Predicate& predicate)
    {
        // What is rebuilt below nests as deep as the predicate: too deep a one stays in memory.
        if (!m_store || PredicateAccess::node(predicate).depth > detail::MaxSQLNesting)
            return std::nullopt;
        if (auto fragment = predicate.toSQL(resolverFor(m_entity, "t0"), true))
            return fragment;
        const auto& node = PredicateAccess::node(predicate);
        switch (node.kind) {
        case Predicate::Node::Kind::Not: {
            auto inner = push(node.children.at(0));
            if (!inner)
                return std::nullopt;
            inner->text = "NOT (" + inner->text + ")";
            return inner;
        }
        case Predicate::Node::Kind::And:
        case Predicate::Node::Kind::Or: {
            std::vector<SQLFragment> parts;
            for (const auto& child : node.children) {
                auto part = push(child);
                if (!part)
                    return std::nullopt;
                parts.push_back(std::move(*part));
            }
            return combine(std::move(parts), node.kind == Predicate::Node::Kind::And ? "AND" : "OR");
        }
        case Predicate::Node::Kind::Comparison:
            return pushAny(node);
        default:
            return std::nullopt;
        }
    }

    // "ANY relationship.attribute <op> constant" as an EXISTS over the related rows, while no
    // pending change in the chain could make the store's links or values differ.
    std::optional<SQLFragment> pushAny(const Predicate::Node& node)
    {
        if (node.modifier != Predicate::Modifier::Any || node.lhs.kind != PredicateExpression::Kind::KeyPath)
            return std::nullopt;
        const std::string& path = node.lhs.keyPath;
        auto dot = path.find('.');
        if (dot == std::string::npos)
            return std::nullopt;
        const Property* relationship = m_entity.propertyNamed(std::string_view(path).substr(0, dot));
        if (!relationship || !relationship->isToMany() || !m_linksSettled(*relationship))
            return std::nullopt;
        Predicate::Node inner = node;
        inner.modifier = Predicate::Modifier::Direct;
        inner.lhs.keyPath = path.substr(dot + 1);
        std::string alias = "t" + std::to_string(++m_aliases);
        auto fragment = PredicateAccess::make(std::move(inner))
                            .toSQL(resolverFor(*relationship->destination, alias), true);
        if (!fragment)
            return std::nullopt;
        fragment->text = m_store->existsThroughToMany(*relationship, "t0", alias, fragment->text);
        return fragment;
    }

    const EntityDescription& m_entity;
    const SQLiteStore* m_store;
    std::function<bool(const Property&)> m_linksSettled;
    int m_aliases = 0;
};

// A predicate made of "attribute <op> constant" comparisons joined by AND, read straight from
// the objects' value slots (what evaluating it through key-value coding reads), so testing
// the many pending candidates of an import costs no lookups by name.
class SlotMatcher {
public:
    SlotMatcher(const EntityDescription& entity, const Predicate& predicate)
    {
        m_usable = collect(entity, PredicateAccess::node(predicate));
    }
    explicit SlotMatcher(const std::vector<EqualityTerm>& terms) : m_usable(true)
    {
        for (const EqualityTerm& t : terms)
            m_terms.push_back({t.slot, Predicate::Operator::EqualTo, 0, t.constant});
    }
    bool usable() const { return m_usable; }
    bool matches(const RowState& row) const
    {
        const auto& values = row.m_values;
        for (const Term& t : m_terms)
            if (!detail::compareValues(t.op, t.options, values[t.slot], *t.constant))
                return false;
        return true;
    }

private:
    struct Term {
        size_t slot;
        Predicate::Operator op;
        unsigned options;
        const Value* constant;
    };

    bool collect(const EntityDescription& entity, const Predicate::Node& node)
    {
        using Kind = Predicate::Node::Kind;
        if (node.kind == Kind::And) {
            for (const auto& child : node.children)
                if (!collect(entity, PredicateAccess::node(child)))
                    return false;
            return true;
        }
        if (node.kind != Kind::Comparison || node.modifier != Predicate::Modifier::Direct ||
            node.lhs.kind != PredicateExpression::Kind::KeyPath ||
            node.rhs.kind != PredicateExpression::Kind::Constant)
            return false;
        const Property* p = entity.propertyNamed(node.lhs.keyPath);
        if (!p || !p->isAttribute())
            return false;
        m_terms.push_back({p->slot, node.op, node.options, &node.rhs.constant});
        return true;
    }

    std::vector<Term> m_terms;
    bool m_usable = false;
};

// The collation keys of the entries' strings at one sort position, entry by entry (a view with
// no data for an entry whose value is not a string: it compares by value). Keys and values
// order alike: strings after null and numbers, before dates and the rest, among themselves by
// key.
struct CollationKeys {
    std::string bytes;
    std::vector<std::string_view> of;
};

// Where a key is in a buffer still growing: (start, length), length None for no key.
struct KeyPlace {
    static constexpr size_t None = size_t(-1);
    size_t start = 0;
    size_t length = None;
    std::string_view in(const std::string& bytes) const
    {
        return length == None ? std::string_view() : std::string_view(bytes.data() + start, length);
    }
};

// Compares a value at a keyed sort position where at most one side has a key: the side with a
// key is a string, which orders against the other's kind as any string does.
int compareUnkeyed(std::string_view keyA, const Value& a, std::string_view keyB, const Value& b,
                   SortDescriptor::Comparator comparator)
{
    static const Value someString{std::string()};
    return int(SortDescriptor::compareValues(keyA.data() ? someString : a, keyB.data() ? someString : b,
                                             comparator));
}

// The eight bytes from `at` as a number that orders as the bytes do (shorter texts padded with
// zeros); texts with equal prefixes still need their whole bytes compared.
uint64_t bigEndianPrefix(std::string_view bytes, size_t at = 0)
{
    if (bytes.size() >= at + 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word;
    }
    uint64_t prefix = 0;
    for (size_t i = at; i < at + 8; ++i)
        prefix = prefix << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
    return prefix;
}

// Sorts records by byte strings eight bytes at a time: by the number the first eight bytes make,
// then each run of records that agree on those by the next eight, and so on, so a sort of many
// strings that share their first words compares numbers kept in the records rather than bytes
// read from all over memory. Runs too short to be worth it, and runs whose strings agree to
// their ends (zero padding hides a difference in length or in trailing zero bytes), go to
// `order`, the full ordering, which must order by the bytes first.
// `Record` has `uint64_t prefix` and `std::string_view first` (the bytes).
template <class Record, class Order>
void sortByBytes(std::span<Record> records, bool ascending, const Order& order)
{
    constexpr size_t Few = 24;
    struct Run {
        size_t begin, end, depth;
    };
    std::vector<Run> runs{{0, records.size(), 0}};
    while (!runs.empty()) {
        Run run = runs.back();
        runs.pop_back();
        auto first = records.begin() + long(run.begin), last = records.begin() + long(run.end);
        if (run.end - run.begin < Few) {
            std::sort(first, last, order);
            continue;
        }
        bool longer = false;
        for (auto r = first; r != last; ++r) {
            r->prefix = bigEndianPrefix(r->first, run.depth);
            longer |= r->first.size() > run.depth + 8;
        }
        if (ascending)
            std::sort(first, last, [](const Record& a, const Record& b) { return a.prefix < b.prefix; });
        else
            std::sort(first, last, [](const Record& a, const Record& b) { return a.prefix > b.prefix; });
        for (size_t begin = run.begin; begin < run.end;) {
            size_t end = begin + 1;
            while (end < run.end && records[end].prefix == records[begin].prefix)
                ++end;
            if (end - begin > 1) {
                bool more =
                    longer && std::any_of(records.begin() + long(begin), records.begin() + long(end),
                                          [&](const Record& r) { return r.first.size() > run.depth + 8; });
                if (more)
                    runs.push_back({begin, end, run.depth + 8});
                else
                    std::sort(records.begin() + long(begin), records.begin() + long(end), order);
            }
            begin = end;
        }
    }
}

// An integer that fits a signed 64-bit number: such values order as their numbers do.
bool plainInteger(const Value& v)
{
    return v.isNumber() && !v.isReal() && !v.isDecimal() &&
           !(v.isUnsignedInteger() &&
             v.unsignedLongLongValue() > uint64_t(std::numeric_limits<int64_t>::max()));
}

bool plainAttributeSorts(const EntityDescription& entity, const std::vector<SortDescriptor>& sorts,
                         std::vector<size_t>& slots)
{
    for (const auto& sort : sorts) {
        const Property* p = entity.propertyNamed(sort.key());
        if (!p || !p->isAttribute())
            return false;
        slots.push_back(p->slot);
    }
    return true;
}

} // namespace

const EntityDescription* FetchExecutor::entityFor(const FetchRequest& request, Foundation::ErrorPtr* error)
{
    const EntityDescription* entity = m_context.requireModel().entityNamed(request.entityName());
    if (!entity)
        Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                     "executeFetchRequest: no entity named \"" + request.entityName() + "\"");
    return entity;
}

bool FetchExecutor::run(const Spec& spec, std::vector<Entry>& out, Foundation::ErrorPtr* error)
{
    const EntityDescription& entity = *spec.entity;
    const uint32_t entityIndex = entity.index();
    const auto& sorts = spec.sorts ? *spec.sorts : s_noSorts;
    auto contexts = m_context.chain();
    auto store = m_context.store();

    Planner planner(entity, store.get(), [&](const Property& relationship) {
        bool settled = true;
        for (ManagedObjectContext* context : contexts)
            context->withPending([&](PendingChanges& pending) {
                if (pending.count(relationship.destination->index()) ||
                    (relationship.isManyToMany() && pending.hasJoinChanges(relationship.joinIndex)))
                    settled = false;
            });
        return settled;
    });
    if (spec.predicate)
        planner.plan(*spec.predicate);
    auto hint = !spec.equalities.empty() ? std::optional(spec.equalities.front()) : planner.equality;
    auto members = spec.equalities.empty() ? planner.membership : std::nullopt;

    // Pending objects of the chain that may match, nearest layer first.
    struct Foreign {
        size_t level;
        uint64_t key;
        int64_t primaryKey;
        bool deleted;
        bool dropped = false;
        SlotValues values;
    };
    // Pending rows are first tested on their values (equalities, and a predicate of slot tests),
    // so rows that cannot match are neither copied nor made objects of.
    std::optional<SlotMatcher> slotMatcher;
    bool matcherBuilt = false;
    auto equalitiesHold = [&](const RowState& row) {
        for (const auto& [slot, value] : spec.equalities)
            if (!(row.m_values[slot] == value))
                return false;
        return true;
    };
    auto mayMatch = [&](const RowState& row) {
        if (!equalitiesHold(row))
            return false;
        if (!spec.predicate)
            return true;
        if (!matcherBuilt) {
            matcherBuilt = true;
            if (!planner.equalityTerms.empty())
                slotMatcher.emplace(planner.equalityTerms);
            else if (slotMatcher.emplace(entity, *spec.predicate); !slotMatcher->usable())
                slotMatcher.reset();
        }
        return !slotMatcher || slotMatcher->matches(row);
    };
    size_t pendingTotal = 0;
    std::vector<std::shared_ptr<ManagedObject>> own;
    std::vector<RowState*> ownBare;
    std::vector<Foreign> foreign;
    std::vector<RowState*> candidates;
    for (size_t level = 0; level < contexts.size(); ++level) {
        contexts[level]->withPending([&](PendingChanges& pending) {
            pendingTotal += pending.count(entityIndex);
            if (!pending.count(entityIndex))
                return;
            candidates.clear();
            // A batch of values is looked up value by value (when there are fewer of them than
            // rows), rather than by an equality beside it, which may hold for every row (a type
            // all share) and would index a slot of one value.
            if (members)
                pending.candidates(entityIndex, members->first, *members->second, candidates);
            else if (hint)
                pending.candidates(entityIndex, hint->first, hint->second, candidates);
            else
                for (const auto& e : pending.entries(entityIndex))
                    candidates.push_back(e.row);
            for (RowState* o : candidates) {
                // A deleted row matches nothing; a nearer layer hides a farther one by its key alone.
                if (o->isDeleted() || !mayMatch(*o))
                    continue;
                if (level > 0)
                    foreign.push_back(
                        {level, o->m_rowKey, o->m_primaryKey, false, false, o->m_values.copy()});
                else if (o->m_isObject)
                    own.push_back(ObjectAccess::shared(*o));
                else
                    ownBare.push_back(o);
            }
        });
    }
    // A nearer layer's version of a row hides a farther one.
    for (size_t level = 0; level + 1 < contexts.size() && !foreign.empty(); ++level)
        contexts[level]->withPending([&](PendingChanges& pending) {
            for (Foreign& f : foreign)
                if (f.level > level && pending.find(f.key))
                    f.dropped = true;
        });

    const bool batched = spec.mode == Spec::Mode::Objects && spec.batchSize > 0 && planner.residual.empty();
    std::vector<size_t> sortSlots;
    const bool plainSorts = plainAttributeSorts(entity, sorts, sortSlots);
    const bool keysOnly =
        (batched && plainSorts) || (spec.mode == Spec::Mode::Keys && planner.residual.empty());

    // The store's rows.
    // Keys-only rows keep their sort values; object rows their values in an object's form.
    struct Row {
        int64_t key;
        SlotValues slots;
        bool excluded = false;
    };
    std::vector<Row> rows;
    // Keys-only rows' sort values, a row's one after another; a string under a comparator with
    // collation keys is read straight from the statement into its key instead (its value stays
    // null here), so no row's text is copied.
    const size_t width = sorts.size();
    std::vector<Value> rowValues;
    struct RowKeys {
        std::optional<SortDescriptor::CollationKeyWriter> writer;
        std::string bytes;
        std::vector<KeyPlace> places; // a row's key
    };
    std::vector<RowKeys> rowKeys(keysOnly ? width : 0);
    for (size_t i = 0; i < rowKeys.size(); ++i) {
        const Property& p = entity.valueSlotProperty(sortSlots[i]);
        if (p.isAttribute() && p.attribute->type == AttributeType::String)
            if (rowKeys[i].writer.emplace(sorts[i].comparator()); !rowKeys[i].writer->usable())
                rowKeys[i].writer.reset();
    }
    if (store) {
        SQLiteStore::Query query;
        query.entity = &entity;
        if (keysOnly) {
            query.slots = sortSlots;
        } else {
            query.slots.resize(entity.valueSlotCount());
            for (size_t s = 0; s < query.slots.size(); ++s)
                query.slots[s] = s;
        }
        query.orderByKey = sorts.empty();
        if (planner.residual.empty() && sorts.empty() && spec.limit > 0)
            query.limit = int64_t(spec.limit + spec.offset + pendingTotal);
        auto collect = [&](const SQLiteStore::Row& r) {
            Row row{r.integer(0), {}};
            if (keysOnly) {
                for (size_t i = 0; i < query.slots.size(); ++i) {
                    RowKeys& keys = rowKeys[i];
                    if (keys.writer && !r.isNull(int(i + 1))) {
                        size_t start = keys.bytes.size();
                        keys.writer->append(r.text(int(i + 1)), keys.bytes);
                        keys.places.push_back({start, keys.bytes.size() - start});
                        rowValues.emplace_back();
                        continue;
                    }
                    if (keys.writer)
                        keys.places.emplace_back();
                    rowValues.push_back(
                        SQLiteStore::slotValue(r, int(i + 1), entity.valueSlotProperty(query.slots[i])));
                }
            } else {
                row.slots = SQLiteStore::rowValues(r, entity);
            }
            rows.push_back(std::move(row));
        };
        bool ok;
        const auto& terms = planner.equalityTerms;
        if (!terms.empty() && !keysOnly && query.orderByKey && spec.equalities.empty() && terms.size() <= 8) {
            // A look-up by natural key: the store's own text for it, integers bound directly.
            std::array<SQLiteStore::SlotEquals, 8> equals;
            for (size_t i = 0; i < terms.size(); ++i)
                equals[i] = {terms[i].slot, terms[i].constant->longLongValue()};
            ok = store->selectWhereEqual(entity, std::span(equals.data(), terms.size()), query.limit, collect,
                                         error);
        } else {
            std::vector<SQLFragment> where = std::move(planner.pushed);
            if (!terms.empty())
                where.push_back(equalitySQL(entity, terms));
            for (const auto& [slot, value] : spec.equalities)
                where.push_back(
                    {SQLiteStore::column("t0", entity.valueSlotProperty(slot)) + " = ?", {value}});
            query.where = combine(std::move(where), "AND");
            ok = store->select(query, collect, error);
        }
        if (!ok)
            return false;
        if (pendingTotal)
            for (ManagedObjectContext* context : contexts)
                context->withPending([&](PendingChanges& pending) {
                    if (!pending.count(entityIndex))
                        return;
                    for (Row& row : rows)
                        if (!row.excluded && pending.find(ManagedObjectID::rowKey(entityIndex, row.key)))
                            row.excluded = true;
                });
    }

    // What passed the tests above matches when they said all there is to say; the rest is
    // evaluated on the objects.
    const bool tested = !spec.predicate || slotMatcher.has_value();
    auto matches = [&](const std::shared_ptr<ManagedObject>& object) {
        return tested || spec.predicate->evaluateWithObject(Value(object));
    };
    // This context's bare rows that may match become objects (making one takes the lock the
    // walk above held).
    for (RowState* row : ownBare)
        own.push_back(m_context.materialize(*row));
    auto refresh = [&](ManagedObject& object, SlotValues values) {
        if (object.m_state != 0)
            return;
        if (!object.m_fault) {
            for (size_t s = 0; s < values.size(); ++s)
                if (entity.valueSlotProperty(s).isToOne() && !(object.m_values[s] == values[s])) {
                    m_context.invalidateRelationships();
                    break;
                }
        }
        m_context.fill(object, std::move(values));
    };

    std::vector<Entry> entries;
    entries.reserve(own.size() + foreign.size() + rows.size());
    for (auto& object : own)
        if (!object->isDeleted() && matches(object))
            entries.push_back({object->m_primaryKey, object, {}});
    for (Foreign& f : foreign) {
        if (f.dropped || f.deleted)
            continue;
        auto object = m_context.objectFor(entity, f.primaryKey);
        refresh(*object, std::move(f.values));
        if (matches(object))
            entries.push_back({f.primaryKey, object, {}});
    }
    for (size_t n = 0; n < rows.size(); ++n) {
        Row& row = rows[n];
        if (row.excluded)
            continue;
        if (keysOnly) {
            entries.push_back({row.key, nullptr, {}, uint32_t(n)});
            continue;
        }
        auto object = m_context.objectFor(entity, row.key);
        refresh(*object, std::move(row.slots));
        bool keep = true;
        for (const auto& residual : planner.residual)
            if (!residual.evaluateWithObject(Value(object))) {
                keep = false;
                break;
            }
        if (keep)
            entries.push_back({row.key, object, {}});
    }

    // The entries' order when sorted by descriptors: places in `entries`.
    std::vector<uint32_t> order;
    if (sorts.empty()) {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
    } else {
        for (Entry& e : entries) {
            if (!e.object)
                continue;
            e.sortValues.clear();
            for (size_t i = 0; i < sorts.size(); ++i) {
                if (plainSorts) {
                    m_context.fireFault(*e.object);
                    e.sortValues.push_back(e.object->m_values[sortSlots[i]]);
                } else {
                    e.sortValues.push_back(valueForKeyPath(Value(e.object), sorts[i].key()));
                }
            }
        }
        auto sortValue = [&](const Entry& e, size_t i) -> const Value& {
            return e.row != Entry::NoRow ? rowValues[e.row * width + i] : e.sortValues[i];
        };
        // Many strings sort faster by their collation keys, made once each, than by collating
        // every pair the sort compares. Keys-only rows came with theirs; the other entries'
        // strings get theirs here.
        std::vector<std::optional<CollationKeys>> keys(sorts.size());
        for (size_t i = 0; i < sorts.size(); ++i) {
            RowKeys* made = i < rowKeys.size() && rowKeys[i].writer ? &rowKeys[i] : nullptr;
            if (!made && (entries.size() < 32 ||
                          !std::all_of(entries.begin(), entries.end(),
                                       [&](const Entry& e) { return sortValue(e, i).isString(); })))
                continue;
            std::optional<SortDescriptor::CollationKeyWriter> writer;
            if (!made && !writer.emplace(sorts[i].comparator()).usable())
                continue;
            CollationKeys& column = keys[i].emplace();
            std::vector<KeyPlace> places(entries.size());
            for (size_t n = 0; n < entries.size(); ++n) {
                const Entry& e = entries[n];
                if (e.row != Entry::NoRow || !e.sortValues[i].isString())
                    continue;
                size_t at = column.bytes.size();
                (made ? *made->writer : *writer).append(e.sortValues[i].string(), column.bytes);
                places[n] = {at, column.bytes.size() - at};
            }
            column.of.resize(entries.size());
            for (size_t n = 0; n < entries.size(); ++n) {
                const Entry& e = entries[n];
                column.of[n] =
                    e.row != Entry::NoRow ? made->places[e.row].in(made->bytes) : places[n].in(column.bytes);
            }
        }
        // The order is found over small records (the first key and the entry's place) rather
        // than by moving entries about.
        // The first values' collation keys sort eight bytes at a time as numbers (sortByBytes);
        // integers as the one unsigned number each is.
        struct Place {
            uint64_t prefix;
            std::string_view first;
            uint32_t entry;
        };
        std::vector<Place> places(entries.size());
        for (size_t n = 0; n < entries.size(); ++n)
            places[n] = {0, keys[0] ? keys[0]->of[n] : std::string_view(), uint32_t(n)};
        bool byPrefix = false;
        // Equal integers say nothing more: ties go on to the next descriptor.
        size_t firstCompared = 0;
        if (!keys[0] && entries.size() >= 32 &&
            std::all_of(entries.begin(), entries.end(),
                        [&](const Entry& e) { return plainInteger(sortValue(e, 0)); })) {
            byPrefix = true;
            firstCompared = 1;
            for (Place& place : places)
                place.prefix =
                    uint64_t(sortValue(entries[place.entry], 0).longLongValue()) ^ (uint64_t(1) << 63);
        }
        const bool firstAscending = sorts[0].ascending();
        auto byValues = [&](const Place& a, const Place& b) {
            for (size_t i = firstCompared; i < sorts.size(); ++i) {
                int c;
                if (keys[i]) {
                    std::string_view x = i == 0 ? a.first : keys[i]->of[a.entry];
                    std::string_view y = i == 0 ? b.first : keys[i]->of[b.entry];
                    c = x.data() && y.data()
                            ? x.compare(y)
                            : compareUnkeyed(x, sortValue(entries[a.entry], i), y,
                                             sortValue(entries[b.entry], i), sorts[i].comparator());
                } else {
                    c = int(SortDescriptor::compareValues(sortValue(entries[a.entry], i),
                                                          sortValue(entries[b.entry], i),
                                                          sorts[i].comparator()));
                }
                if (c)
                    return sorts[i].ascending() ? c < 0 : c > 0;
            }
            return entries[a.entry].key < entries[b.entry].key;
        };
        if (keys[0] &&
            std::all_of(places.begin(), places.end(), [](const Place& p) { return p.first.data(); }))
            sortByBytes(std::span(places), firstAscending, byValues);
        else
            std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
                if (byPrefix && a.prefix != b.prefix)
                    return firstAscending ? a.prefix < b.prefix : a.prefix > b.prefix;
                return byValues(a, b);
            });
        order.resize(places.size());
        for (size_t n = 0; n < places.size(); ++n)
            order[n] = places[n].entry;
    }
    // The entries asked for are moved once, straight into their places in `out`.
    size_t begin = std::min(spec.offset, entries.size());
    size_t end = spec.limit ? std::min(entries.size(), begin + spec.limit) : entries.size();
    if (order.empty()) {
        out.assign(std::make_move_iterator(entries.begin() + long(begin)),
                   std::make_move_iterator(entries.begin() + long(end)));
    } else {
        out.clear();
        out.reserve(end - begin);
        for (size_t n = begin; n < end; ++n)
            out.push_back(std::move(entries[order[n]]));
    }

    if (batched) {
        // Rows read without their values become faults that load a batch at a time.
        std::vector<int64_t> keys;
        for (const Entry& e : out)
            if (!e.object)
                keys.push_back(e.key);
        std::vector<std::shared_ptr<ManagedObject>> made;
        m_context.objectsFor(entity, keys, made);
        for (size_t i = 0, next = 0; i < out.size(); ++i)
            if (!out[i].object)
                out[i].object = std::move(made[next++]);
        for (size_t start = 0; start < out.size(); start += spec.batchSize) {
            size_t stop = std::min(out.size(), start + spec.batchSize);
            auto batch = std::make_shared<std::vector<uint64_t>>();
            batch->reserve(stop - start);
            for (size_t i = start; i < stop; ++i) {
                Entry& e = out[i];
                if (e.object->m_fault && !e.object->m_batch) {
                    batch->push_back(e.object->m_rowKey);
                    e.object->m_batch = batch;
                }
            }
        }
    }
    return true;
}

std::optional<std::vector<std::shared_ptr<ManagedObject>>> FetchExecutor::objects(const FetchRequest& request,
                                                                                  Foundation::ErrorPtr* error)
{
    Spec spec;
    spec.entity = entityFor(request, error);
    spec.predicate = request.predicate() ? &*request.predicate() : nullptr;
    spec.sorts = &request.sortDescriptors();
    spec.limit = request.fetchLimit();
    spec.offset = request.fetchOffset();
    spec.batchSize =
        request.resultType() == FetchRequest::ResultType::ManagedObject ? request.fetchBatchSize() : 0;
    std::vector<Entry> entries;
    if (!run(spec, entries, error))
        return std::nullopt;
    std::vector<std::shared_ptr<ManagedObject>> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(e.object ? std::move(e.object) : m_context.objectFor(*spec.entity, e.key));
    return out;
}

std::optional<size_t> FetchExecutor::count(const FetchRequest& request, Foundation::ErrorPtr* error)
{
    Spec spec;
    spec.entity = entityFor(request, error);
    spec.predicate = request.predicate() ? &*request.predicate() : nullptr;
    spec.mode = Spec::Mode::Keys;
    spec.limit = request.fetchLimit();
    spec.offset = request.fetchOffset();
    std::vector<Entry> entries;
    if (!run(spec, entries, error))
        return std::nullopt;
    return entries.size();
}

std::vector<int64_t> FetchExecutor::relatedKeys(const EntityDescription& entity, size_t slot, int64_t key)
{
    Spec spec;
    spec.entity = &entity;
    spec.mode = Spec::Mode::Keys;
    spec.equalities.emplace_back(slot, Value(key));
    std::vector<Entry> entries;
    Foundation::ErrorPtr error;
    if (!run(spec, entries, &error))
        Foundation::log("CoreData: could not read a relationship of %s: %@", entity.name().c_str(),
                        Value(error));
    std::vector<int64_t> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries)
        keys.push_back(e.key);
    return keys;
}

} // namespace CoreData
