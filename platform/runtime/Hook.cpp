#include "platform/runtime/Hook.h"

#include "platform/runtime/detail/ClassTable.h"

namespace Runtime {

using detail::ClassRecords;
using detail::ClassTable;

std::shared_ptr<HookBase> detail::addHook(std::string_view className, std::string_view method,
                                          std::shared_ptr<HookBase> hook)
{
    return ClassTable::write([&](ClassRecords& records) {
        auto& hooks = ClassTable::recordFor(records, className).hooks;
        auto [it, inserted] = hooks.try_emplace(std::string(method), std::move(hook));
        return it->second;
    });
}

std::shared_ptr<HookBase> detail::findHook(std::string_view className, std::string_view method)
{
    return ClassTable::read([&](const ClassRecords& records) -> std::shared_ptr<HookBase> {
        auto record = records.find(className);
        if (record == records.end())
            return nullptr;
        auto it = record->second.hooks.find(method);
        return it == record->second.hooks.end() ? nullptr : it->second;
    });
}

bool hasHook(std::string_view className, std::string_view method)
{
    return detail::findHook(className, method) != nullptr;
}

} // namespace Runtime
