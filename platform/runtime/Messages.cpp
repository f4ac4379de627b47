#include "platform/runtime/Messages.h"

#include "platform/runtime/detail/ClassTable.h"

#include <utility>

namespace Runtime {

using detail::ClassRecord;
using detail::ClassRecords;
using detail::ClassTable;
using detail::findInChain;
using detail::MethodEntry;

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
    auto action = findInChain(
        className, name, [](const ClassRecord& r) -> auto& { return r.actions; });
    return action ? *action : Action();
}

bool sendAction(Foundation::Object& target, std::string_view name, std::shared_ptr<Foundation::Object> sender)
{
    Action action = actionNamed(target.className(), name);
    if (!action)
        return false;
    action(target, std::move(sender));
    return true;
}

namespace {

std::vector<std::string> defaultTypes(std::string_view selector)
{
    std::vector<std::string> types{"@", "@", ":"};
    for (char c : selector)
        if (c == ':')
            types.emplace_back("@");
    return types;
}

std::shared_ptr<const MethodEntry> findMethod(std::string_view className, std::string_view selector)
{
    return findInChain(
        className, selector, [](const ClassRecord& r) -> auto& { return r.methods; });
}

// The entry for the selector in the first record of the chain that has one. Call while
// holding the write lock.
MethodEntry* ownerOf(ClassRecords& records, std::string_view className, std::string_view selector)
{
    for (const ClassRecord* record : ClassTable::chain(records, className)) {
        auto it = record->methods.find(selector);
        if (it != record->methods.end())
            return const_cast<MethodEntry*>(&it->second);
    }
    return nullptr;
}

} // namespace

void registerMethod(std::string_view className, std::string_view selector, Method method,
                    std::vector<std::string> types)
{
    if (types.empty())
        types = defaultTypes(selector);
    ClassTable::write([&](ClassRecords& records) {
        ClassTable::recordFor(records, className).methods[std::string(selector)] =
            MethodEntry{std::move(method), std::move(types)};
    });
}

std::optional<std::vector<std::string>> methodTypeEncoding(std::string_view className,
                                                           std::string_view selector)
{
    auto entry = findMethod(className, selector);
    if (!entry)
        return std::nullopt;
    return entry->types;
}

Method methodImplementation(std::string_view className, std::string_view selector)
{
    auto entry = findMethod(className, selector);
    return entry ? entry->implementation : Method();
}

bool addMethod(std::string_view className, std::string_view selector, Method method,
               std::vector<std::string> types)
{
    if (types.empty())
        types = defaultTypes(selector);
    return ClassTable::write([&](ClassRecords& records) {
        auto& methods = ClassTable::recordFor(records, className).methods;
        if (methods.contains(selector))
            return false;
        methods.emplace(std::string(selector), MethodEntry{std::move(method), std::move(types)});
        return true;
    });
}

Method replaceMethod(std::string_view className, std::string_view selector, Method method,
                     std::vector<std::string> types)
{
    if (types.empty())
        types = defaultTypes(selector);
    return ClassTable::write([&](ClassRecords& records) {
        auto& methods = ClassTable::recordFor(records, className).methods;
        auto it = methods.find(selector);
        if (it != methods.end())
            return std::exchange(it->second.implementation, std::move(method));
        methods.emplace(std::string(selector), MethodEntry{std::move(method), std::move(types)});
        return Method();
    });
}

bool exchangeMethodImplementations(std::string_view className, std::string_view a, std::string_view b)
{
    return ClassTable::write([&](ClassRecords& records) {
        MethodEntry* first = ownerOf(records, className, a);
        MethodEntry* second = ownerOf(records, className, b);
        if (!first || !second)
            return false;
        std::swap(first->implementation, second->implementation);
        return true;
    });
}

std::optional<Foundation::Value> perform(Foundation::Object& target, std::string_view selector,
                                         const Foundation::Array& arguments)
{
    // The shared entry is called as it is: nothing of it is copied.
    auto entry = findMethod(target.className(), selector);
    if (!entry || !entry->implementation)
        return std::nullopt;
    return entry->implementation(target, arguments);
}

} // namespace Runtime
