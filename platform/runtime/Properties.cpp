#include "platform/runtime/Properties.h"

#include "platform/runtime/detail/ClassTable.h"

namespace Runtime {

using detail::ClassRecord;
using detail::ClassRecords;
using detail::ClassTable;
using detail::findInChain;

void registerProperty(std::string_view className, std::string_view key, Getter getter, Setter setter)
{
    ClassTable::write([&](ClassRecords& records) {
        ClassTable::recordFor(records, className).properties[std::string(key)] = {std::move(getter),
                                                                                  std::move(setter)};
    });
}

Foundation::Value valueForKey(const Foundation::Object& object, std::string_view key)
{
    auto accessors = findInChain(
        object.className(), key, [](const ClassRecord& r) -> auto& { return r.properties; });
    if (!accessors || !accessors->getter)
        return {};
    return accessors->getter(object);
}

PropertyReader::PropertyReader(std::vector<std::string> keys) : m_keys(std::move(keys))
{
    m_accessors.resize(m_keys.size());
}

void PropertyReader::resolve(std::string_view className)
{
    // The generation is read before the lookups: a change made while they run leaves the
    // reader behind it, so the next read finds the getters again.
    m_generation = ClassTable::generation();
    m_className.assign(className);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        m_accessors[i] = findInChain(
            className, m_keys[i], [](const ClassRecord& r) -> auto& { return r.properties; });
    }
    m_resolved = true;
}

Foundation::Value PropertyReader::read(const Foundation::Object& object, size_t index)
{
    // A getter that reads through this reader again (an object of another class, say) is
    // answered by valueForKey, leaving the getters of the call under way as they are.
    if (m_reading)
        return valueForKey(object, m_keys.at(index));
    std::string_view className = object.className();
    if (!m_resolved || className != m_className || ClassTable::generation() != m_generation)
        resolve(className);
    const detail::PropertyAccessors* accessors = m_accessors.at(index).get();
    if (!accessors || !accessors->getter)
        return {};
    struct Reading {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    } reading(m_reading);
    return accessors->getter(object);
}

bool setValueForKey(Foundation::Object& object, std::string_view key, const Foundation::Value& value)
{
    auto accessors = findInChain(
        object.className(), key, [](const ClassRecord& r) -> auto& { return r.properties; });
    if (!accessors || !accessors->setter)
        return false;
    accessors->setter(object, value);
    return true;
}

bool hasProperty(std::string_view className, std::string_view key)
{
    return findInChain(
               className, key, [](const ClassRecord& r) -> auto& { return r.properties; })
        != nullptr;
}

void registerOutlet(std::string_view className, std::string_view name, OutletSetter setter)
{
    ClassTable::write([&](ClassRecords& records) {
        ClassTable::recordFor(records, className).outlets[std::string(name)] = std::move(setter);
    });
}

bool setOutlet(Foundation::Object& target, std::string_view name, std::shared_ptr<Foundation::Object> value)
{
    if (Foundation::OutletBase* outlet = target.outletNamed(name)) {
        outlet->setObject(value);
        return true;
    }
    auto setter = findInChain(
        target.className(), name, [](const ClassRecord& r) -> auto& { return r.outlets; });
    if (!setter || !*setter)
        return false;
    (*setter)(target, std::move(value));
    return true;
}

bool hasOutlet(std::string_view className, std::string_view name)
{
    return findInChain(
               className, name, [](const ClassRecord& r) -> auto& { return r.outlets; })
        != nullptr;
}

bool hasOutlet(const Foundation::Object& target, std::string_view name)
{
    return target.outletNamed(name) || hasOutlet(target.className(), name);
}

} // namespace Runtime
