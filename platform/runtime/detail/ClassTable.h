// The process-wide store behind the run time: one record per class name holding the
// registered class (if any) and the class's tables of properties, outlets, actions, methods
// and hook points. Tables may be filled before the class itself registers (the order of
// static registration across files is unspecified). Internal to the runtime module.
#pragma once

#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // Every write bumps the table's generation (while still holding the lock), so lookups cached
    // under an older generation are known to be stale.
    template <class F> static auto write(F&& body)
    {
        std::unique_lock lock(mutex());
        struct Bump {
            ~Bump() { generationCounter().fetch_add(1, std::memory_order_release); }
        } bump;
        return body(records());
    }

    static uint64_t generation() { return generationCounter().load(std::memory_order_acquire); }

    // The record of `className` and those of its registered superclasses, the class first.
    // A chain that reaches a name without a registered class continues at the root class,
    // since every object is at least an NSObject. Call while holding a lock.
    static std::vector<const ClassRecord*> chain(const ClassRecords& records, std::string_view className);

    // The record with the name, created when missing. Call while holding the write lock.
    static ClassRecord& recordFor(ClassRecords& records, std::string_view className);

private:
    static std::shared_mutex& mutex();
    static ClassRecords& records();
    static std::atomic<uint64_t>& generationCounter();
};

// Answers of one kind of lookup by class name and key, kept per thread: a message sent again
// and again (a property read on every request) does not walk the chain of tables each time.
// Recent answers sit in front of the table, two to a set, found without hashing the texts:
// a call site asks with the same texts each time, which land in the same set and are
// compared directly. A write to the table empties the cache at its next use; so does
// growing past its bound.
template <class Result> class LookupCache {
public:
    template <class Compute> Result get(std::string_view className, std::string_view key, Compute&& compute)
    {
        uint64_t generation = ClassTable::generation();
        if (generation != m_generation) {
            m_entries.clear();
            m_recent = {};
            m_generation = generation;
        }
        RecentSet& recent = m_recent[setOf(className, key)];
        for (const Recent& way : recent.ways)
            if (way.filled && way.key == key && way.className == className)
                return way.result;
        m_scratch.assign(className);
        m_scratch.push_back('\0');
        m_scratch.append(key);
        if (auto it = m_entries.find(m_scratch); it != m_entries.end()) {
            remember(recent, className, key, it->second);
            return it->second;
        }
        std::string entryKey = m_scratch;
        Result result = compute();
        if (m_entries.size() >= Limit)
            m_entries.clear();
        m_entries.emplace(std::move(entryKey), result);
        remember(recent, className, key, result);
        return result;
    }

private:
    struct Recent {
        bool filled = false;
        std::string className;
        std::string key;
        Result result{};
    };
    struct RecentSet {
        std::array<Recent, 2> ways;
        uint8_t next = 0; // the way the next answer replaces
    };

    // From the texts' lengths and a few of the key's letters; Fibonacci hashing spreads them.
    static size_t setOf(std::string_view className, std::string_view key)
    {
        uint64_t mix = uint64_t(key.size()) << 40 | uint64_t(className.size()) << 32;
        if (!key.empty())
            mix |= uint64_t(uint8_t(key.front())) << 16 | uint64_t(uint8_t(key[key.size() / 2])) << 8 |
                   uint8_t(key.back());
        if (key.size() > 1)
            mix |= uint64_t(uint8_t(key[key.size() - 2])) << 24;
        return size_t((mix * 0x9E3779B97F4A7C15ull) >> (64 - RecentSetBits));
    }

    static void remember(RecentSet& recent, std::string_view className, std::string_view key,
                         const Result& result)
    {
        Recent& way = recent.ways[recent.next];
        recent.next ^= 1;
        way.className.assign(className);
        way.key.assign(key);
        way.result = result;
        way.filled = true;
    }

    static constexpr size_t Limit = 4096;
    static constexpr unsigned RecentSetBits = 4;
    uint64_t m_generation = ~uint64_t(0);
    std::string m_scratch;
    std::unordered_map<std::string, Result> m_entries;
    std::array<RecentSet, size_t(1) << RecentSetBits> m_recent;
};

// The first entry named `key` in the table `select` picks, walking the chain, or null. The
// entry is shared, not copied, so it can be called after the lock is released (it may call
// back into the run time, which may empty the cache). Cached per thread and per kind of table.
template <class Select> auto findInChain(std::string_view className, std::string_view key, Select select)
{
    using Table = std::decay_t<decltype(select(std::declval<const ClassRecord&>()))>;
    using Entry = typename Table::mapped_type;
    thread_local LookupCache<std::shared_ptr<const Entry>> t_cache;
    return t_cache.get(className, key, [&] {
        return ClassTable::read([&](const ClassRecords& records) -> std::shared_ptr<const Entry> {
            for (const ClassRecord* record : ClassTable::chain(records, className)) {
                const Table& table = select(*record);
                if (auto it = table.find(key); it != table.end())
                    return std::make_shared<const Entry>(it->second);
            }
            return nullptr;
        });
    });
}

} // namespace Runtime::detail
