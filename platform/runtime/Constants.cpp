#include "platform/runtime/Constants.h"

#include "platform/foundation/NoDestructor.h"

#include <map>
#include <mutex>

namespace Runtime {

namespace {

struct ConstantTable {
    std::mutex mutex;
    std::map<std::string, Foundation::Value, std::less<>> values;
};

ConstantTable& table()
{
    static Foundation::NoDestructor<ConstantTable> s_table;
    return *s_table;
}

} // namespace

void registerConstant(std::string name, Foundation::Value value)
{
    std::lock_guard lock(table().mutex);
    table().values.insert_or_assign(std::move(name), std::move(value));
}

void unregisterConstant(std::string_view name)
{
    std::lock_guard lock(table().mutex);
    if (auto found = table().values.find(name); found != table().values.end())
        table().values.erase(found);
}

std::optional<Foundation::Value> constantNamed(std::string_view name)
{
    std::lock_guard lock(table().mutex);
    auto found = table().values.find(name);
    if (found == table().values.end())
        return std::nullopt;
    return found->second;
}

} // namespace Runtime
