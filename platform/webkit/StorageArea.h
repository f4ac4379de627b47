// One origin's storage, as localStorage or sessionStorage give it to script: its items (keys and
// values as the page's script engine holds its strings, byte for byte), in the order of their keys,
// within a quota counted as the phone's web view counts it (two bytes for each UTF-16 code unit of
// every key and value). The pages that use it are its listeners: a change one of them makes is told
// to the others (their "storage" events). What it holds in memory is counted where the pages' memory
// is (ScriptHeap::countAlso), and whoever keeps it (LocalStorage) hears of every change.
// Main thread only.
#pragma once

#include "platform/webkit/Page.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

class StorageArea {
public:
    using Items = std::map<std::string, std::string, std::less<>>;

    // A change of the area as a storage event tells it: the key (none: the area was cleared), its
    // value before and after (none: it was not there, or is no longer), and the address of the
    // document that made it.
    struct Change {
        std::optional<std::string> key;
        std::optional<std::string> oldValue;
        std::optional<std::string> newValue;
        std::string url;
    };
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void storageAreaChanged(StorageArea& area, const Change& change) = 0;
    };

    explicit StorageArea(size_t quotaBytes = StorageQuotaBytes, Items items = {});

    size_t length() const { return m_items.size(); }
    // The key at `index` in the order of the keys. Reading the keys one after the other costs one
    // step each.
    std::optional<std::string> key(size_t index) const;
    const std::string* item(std::string_view key) const;
    const Items& items() const { return m_items; }

    enum class Outcome { Changed, Unchanged, OverQuota };
    // setItem, removeItem and clear as the page at `url` makes them: each change is told to every
    // listener but `by` (the page that made it). A value that would take the area past its quota
    // changes nothing.
    Outcome setItem(std::string_view key, std::string_view value, const Listener* by, const std::string& url);
    bool removeItem(std::string_view key, const Listener* by, const std::string& url);
    bool clear(const Listener* by, const std::string& url);

    // What the items take against the quota, and the quota.
    size_t usedBytes() const { return m_usedBytes; }
    size_t quotaBytes() const { return m_quotaBytes; }
    // What the items hold in memory, read where it is counted.
    const size_t* memoryBytes() const { return &m_memoryBytes; }
    // What the items take written down (LocalStorage's file of them: its head, and each key and
    // value as its length and its bytes); none for an area of no items, which has no file.
    size_t storedBytes() const { return m_items.empty() ? 0 : StoredHeadBytes + m_storedItemBytes; }
    static constexpr size_t StoredHeadBytes = 8;
    static constexpr size_t StoredItemBytes = 8;
    // What a key or value takes against a quota: two bytes for each UTF-16 code unit.
    static size_t quotaBytesOf(std::string_view text);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // Called after every change (the keeper writes the items down).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    // Asked before a change that makes what the items take written down grow, with what they
    // would take then: false refuses it as past the quota (the keeper's bound on all its areas).
    void setRoomCheck(std::function<bool(size_t storedBytes)> check) { m_roomCheck = std::move(check); }

private:
    void tell(const Change& change, const Listener* by);
    void recount();

    size_t m_quotaBytes;
    Items m_items;
    size_t m_usedBytes = 0;
    size_t m_memoryBytes = 0;
    size_t m_storedItemBytes = 0;
    // Where key() last stopped, so that reading the keys in order takes one step each.
    mutable std::optional<std::pair<size_t, Items::const_iterator>> m_cursor;
    std::vector<Listener*> m_listeners;
    std::function<void()> m_changed;
    std::function<bool(size_t)> m_roomCheck;
};

} // namespace WebKit
