#include "platform/webkit/detail/CompiledScripts.h"

#include "platform/foundation/NoDestructor.h"

#include <list>
#include <mutex>
#include <unordered_map>

namespace WebKit::Detail {

namespace {

// The key holds everything that shapes the compiled function: the flags, the file name (kept
// in it for error messages) and the text.
std::string keyOf(std::string_view source, std::string_view fileName, unsigned flags)
{
    std::string key = std::to_string(flags);
    key += '\0';
    key += fileName;
    key += '\0';
    key += source;
    return key;
}

} // namespace

struct CompiledScripts::Store {
    struct Kept {
        std::string key;
        std::shared_ptr<const std::string> bytecode;
        size_t bytes() const { return key.size() + bytecode->size(); }
    };
    mutable std::mutex mutex;
    std::list<Kept> recent; // most recently used first
    std::unordered_map<std::string_view, std::list<Kept>::iterator> byKey;
    size_t bytes = 0;
};

CompiledScripts::CompiledScripts() : m_store(std::make_unique<Store>()) {}

CompiledScripts::~CompiledScripts() = default;

CompiledScripts& CompiledScripts::shared()
{
    static Foundation::NoDestructor<CompiledScripts> s_shared;
    return *s_shared;
}

std::shared_ptr<const std::string> CompiledScripts::find(std::string_view source, std::string_view fileName,
                                                         unsigned flags)
{
    const std::string key = keyOf(source, fileName, flags);
    std::lock_guard lock(m_store->mutex);
    auto found = m_store->byKey.find(key);
    if (found == m_store->byKey.end())
        return nullptr;
    m_store->recent.splice(m_store->recent.begin(), m_store->recent, found->second);
    return found->second->bytecode;
}

void CompiledScripts::keep(std::string_view source, std::string_view fileName, unsigned flags,
                           std::string bytecode)
{
    Store::Kept kept{keyOf(source, fileName, flags),
                     std::make_shared<const std::string>(std::move(bytecode))};
    if (kept.bytes() > BudgetBytes / 8)
        return;
    Store& store = *m_store;
    std::lock_guard lock(store.mutex);
    if (store.byKey.count(kept.key))
        return;
    store.bytes += kept.bytes();
    store.recent.push_front(std::move(kept));
    store.byKey.emplace(store.recent.front().key, store.recent.begin());
    while (store.bytes > BudgetBytes) {
        const Store::Kept& oldest = store.recent.back();
        store.bytes -= oldest.bytes();
        store.byKey.erase(oldest.key);
        store.recent.pop_back();
    }
}

size_t CompiledScripts::bytesKept() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->bytes;
}

void CompiledScripts::clear()
{
    std::lock_guard lock(m_store->mutex);
    m_store->byKey.clear();
    m_store->recent.clear();
    m_store->bytes = 0;
}

} // namespace WebKit::Detail
