#include "sdk/hvx/support/HVXPrivateUtilities.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>
#include <unordered_map>

namespace {

struct PrivateTable {
    std::mutex lock;
    std::unordered_map<const void*, std::shared_ptr<Foundation::Object>> objects;
};

PrivateTable& privateTable()
{
    static Foundation::NoDestructor<PrivateTable> s_table;
    return *s_table;
}

} // namespace

void HVXPrivateUtilities::setPrivateObject(std::shared_ptr<Foundation::Object> object, const void* key)
{
    if (!object || !key)
        return;
    std::lock_guard guard(privateTable().lock);
    privateTable().objects.emplace(key, std::move(object));
}

std::shared_ptr<Foundation::Object> HVXPrivateUtilities::privateObjectForKey(const void* key)
{
    std::lock_guard guard(privateTable().lock);
    auto found = privateTable().objects.find(key);
    return found == privateTable().objects.end() ? nullptr : found->second;
}

std::shared_ptr<Foundation::Object> HVXPrivateUtilities::removePrivateObjectForKey(const void* key)
{
    std::shared_ptr<Foundation::Object> removed;
    {
        std::lock_guard guard(privateTable().lock);
        auto found = privateTable().objects.find(key);
        if (found == privateTable().objects.end())
            return nullptr;
        removed = std::move(found->second);
        privateTable().objects.erase(found);
    }
    return removed;
}
