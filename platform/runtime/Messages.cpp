#include "platform/runtime/Messages.h"

#include "platform/runtime/detail/ClassTable.h"

namespace Runtime {

using detail::ClassRecord;
using detail::ClassRecords;
using detail::ClassTable;
using detail::findInChain;

void registerAction(std::string_view className, std::string_view name, Action action)
{
    ClassTable::write([&](ClassRecords& records) {
        ClassTable::recordFor(records, className).actions[std::string(name)] = std::move(action);
    });
}

bool respondsToAction(std::string_view className, std::string_view name)
{
    return static_cast<bool>(actionNamed(className, name));
}

Action actionNamed(std::string_view className, std::string_view name)
{
    return findInChain(
               className, name, [](const ClassRecord& r) -> auto& { return r.actions; })
        .value_or(Action());
}

bool sendAction(Foundation::Object& target, std::string_view name, std::shared_ptr<Foundation::Object> sender)
{
    Action action = actionNamed(target.className(), name);
    if (!action)
        return false;
    action(target, std::move(sender));
    return true;
}

void registerMethod(std::string_view className, std::string_view selector, Method method)
{
    ClassTable::write([&](ClassRecords& records) {
        ClassTable::recordFor(records, className).methods[std::string(selector)] = std::move(method);
    });
}

std::optional<Foundation::Value> perform(Foundation::Object& target, std::string_view selector,
                                         const Foundation::Array& arguments)
{
    auto method = findInChain(
        target.className(), selector, [](const ClassRecord& r) -> auto& { return r.methods; });
    if (!method || !*method)
        return std::nullopt;
    return (*method)(target, arguments);
}

} // namespace Runtime
