// The process-wide store behind the run time: one record per class name holding the
// registered class (if any) and the class's tables of properties, outlets, actions, methods
// and hook points. Tables may be filled before the class itself registers (the order of
// static registration across files is unspecified). Internal to the runtime module.
#pragma once

#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"

#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Runtime::detail {

struct PropertyAccessors {
    Getter getter;
    Setter setter;
};

// A method performed by selector text: its implementation and its type encoding, one text per
// type, the return type first, then the receiver ("@"), the selector (":") and the arguments.
struct MethodEntry {
    Method implementation;
    std::vector<std::string> types;
};

struct ClassRecord {
    std::shared_ptr<const Class> cls;
    std::map<std::string, PropertyAccessors, std::less<>> properties;
    std::map<std::string, OutletSetter, std::less<>> outlets;
    std::map<std::string, Action, std::less<>> actions;
    std::map<std::string, MethodEntry, std::less<>> methods;
    std::map<std::string, std::shared_ptr<HookBase>, std::less<>> hooks;
};

using ClassRecords = std::map<std::string, ClassRecord, std::less<>>;

class ClassTable {
public:
    template <class F> static auto read(F&& body)
    {
        std::shared_lock lock(mutex());
        return body(std::as_const(records()));
    }

    template <class F> static auto write(F&& body)
    {
        std::unique_lock lock(mutex());
        return body(records());
    }

    // The record of `className` and those of its registered superclasses, the class first.
    // A chain that reaches a name without a registered class continues at the root class,
    // since every object is at least an NSObject. Call while holding a lock.
    static std::vector<const ClassRecord*> chain(const ClassRecords& records, std::string_view className);

    // The record with the name, created when missing. Call while holding the write lock.
    static ClassRecord& recordFor(ClassRecords& records, std::string_view className);

private:
    static std::shared_mutex& mutex();
    static ClassRecords& records();
};

// The first entry named `key` in the table `select` picks, walking the chain; copied out so
// it can be called after the lock is released (it may call back into the run time).
template <class Select> auto findInChain(std::string_view className, std::string_view key, Select select)
{
    using Table = std::decay_t<decltype(select(std::declval<const ClassRecord&>()))>;
    using Entry = typename Table::mapped_type;
    return ClassTable::read([&](const ClassRecords& records) -> std::optional<Entry> {
        for (const ClassRecord* record : ClassTable::chain(records, className)) {
            const Table& table = select(*record);
            if (auto it = table.find(key); it != table.end())
                return it->second;
        }
        return std::nullopt;
    });
}

} // namespace Runtime::detail
