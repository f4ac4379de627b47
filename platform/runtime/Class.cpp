#include "platform/runtime/Class.h"

#include "platform/foundation/Exception.h"
#include "platform/runtime/detail/ClassTable.h"

namespace Runtime {

using detail::ClassRecord;
using detail::ClassRecords;
using detail::ClassTable;

namespace {

template <class Range> std::set<std::string, std::less<>> toSet(Range&& names)
{
    return {std::make_move_iterator(names.begin()), std::make_move_iterator(names.end())};
}

// The registered classes from `name` upwards (empty when `name` is not registered).
std::vector<std::shared_ptr<const Class>> registeredChain(const ClassRecords& records, std::string_view name)
{
    std::vector<std::shared_ptr<const Class>> result;
    for (size_t step = 0; !name.empty() && step <= records.size(); ++step) {
        auto it = records.find(name);
        if (it == records.end() || !it->second.cls)
            break;
        result.push_back(it->second.cls);
        name = it->second.cls->superclassName();
    }
    return result;
}

bool recordAnswers(const ClassRecord& record, std::string_view selector)
{
    return (record.cls && record.cls->declaresSelector(selector)) || record.methods.contains(selector) ||
           record.actions.contains(selector) || record.hooks.contains(selector) ||
           record.properties.contains(selector);
}

} // namespace

Class::Class(ClassDescription description)
    : m_name(std::move(description.name)), m_superclassName(std::move(description.superclassName)),
      m_protocols(toSet(std::move(description.protocols))), m_tags(toSet(std::move(description.tags))),
      m_selectors(toSet(std::move(description.selectors))), m_factory(std::move(description.factory))
{
}

std::shared_ptr<const Class> Class::superclass() const
{
    return m_superclassName.empty() ? nullptr : classNamed(m_superclassName);
}

bool Class::adoptsProtocol(std::string_view protocol) const
{
    return m_protocols.contains(protocol);
}

bool Class::hasTag(std::string_view tag) const
{
    return m_tags.contains(tag);
}

bool Class::declaresSelector(std::string_view selector) const
{
    return m_selectors.contains(selector);
}

bool Class::conformsToProtocol(std::string_view protocol) const
{
    if (adoptsProtocol(protocol))
        return true;
    return ClassTable::read([&](const ClassRecords& records) {
        for (const auto& cls : registeredChain(records, m_superclassName))
            if (cls->adoptsProtocol(protocol))
                return true;
        return false;
    });
}

bool Class::isSubclassOf(std::string_view ancestor) const
{
    if (m_name == ancestor)
        return true;
    return ClassTable::read([&](const ClassRecords& records) {
        for (const auto& cls : registeredChain(records, m_superclassName))
            if (cls->name() == ancestor)
                return true;
        return false;
    });
}

bool Class::instancesRespondToSelector(std::string_view selector) const
{
    return Runtime::instancesRespondToSelector(m_name, selector);
}

std::shared_ptr<Foundation::Object> Class::instantiate() const
{
    return m_factory ? m_factory() : nullptr;
}

std::shared_ptr<const Class> registerClass(ClassDescription description)
{
    if (description.name.empty())
        Foundation::Exception::raise(Foundation::InvalidArgumentException, "a class needs a name");
    auto cls = std::make_shared<const Class>(std::move(description));
    ClassTable::write([&](ClassRecords& records) {
        // The names up the chain, the first unregistered one included: A -> B -> (C) makes
        // C registering with superclass A a loop.
        std::string_view ancestor = cls->superclassName();
        for (size_t step = 0; !ancestor.empty() && step <= records.size(); ++step) {
            if (ancestor == cls->name())
                Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                             "class " + cls->name() + " would be its own superclass");
            auto it = records.find(ancestor);
            if (it == records.end() || !it->second.cls)
                break;
            ancestor = it->second.cls->superclassName();
        }
        ClassTable::recordFor(records, cls->name()).cls = cls;
    });
    return cls;
}

std::shared_ptr<const Class> classNamed(std::string_view name)
{
    return ClassTable::read([&](const ClassRecords& records) -> std::shared_ptr<const Class> {
        auto it = records.find(name);
        return it == records.end() ? nullptr : it->second.cls;
    });
}

void unregisterClass(std::string_view name)
{
    ClassTable::write([&](ClassRecords& records) {
        if (auto it = records.find(name); it != records.end())
            it->second.cls = nullptr;
    });
}

std::vector<std::shared_ptr<const Class>> classList()
{
    return ClassTable::read([](const ClassRecords& records) {
        std::vector<std::shared_ptr<const Class>> result;
        for (const auto& [name, record] : records)
            if (record.cls)
                result.push_back(record.cls);
        return result;
    });
}

std::vector<std::shared_ptr<const Class>> classesWithTag(std::string_view tag)
{
    std::vector<std::shared_ptr<const Class>> result;
    for (auto& cls : classList())
        if (cls->hasTag(tag))
            result.push_back(std::move(cls));
    return result;
}

bool isSubclassOf(std::string_view className, std::string_view ancestor)
{
    auto cls = classNamed(className);
    return cls && cls->isSubclassOf(ancestor);
}

bool conformsToProtocol(std::string_view className, std::string_view protocol)
{
    auto cls = classNamed(className);
    return cls && cls->conformsToProtocol(protocol);
}

std::shared_ptr<Foundation::Object> instantiate(std::string_view className)
{
    auto cls = classNamed(className);
    return cls ? cls->instantiate() : nullptr;
}

bool instancesRespondToSelector(std::string_view className, std::string_view selector)
{
    thread_local detail::LookupCache<bool> t_cache;
    return t_cache.get(className, selector, [&] {
        return ClassTable::read([&](const ClassRecords& records) {
            for (const ClassRecord* record : ClassTable::chain(records, className))
                if (recordAnswers(*record, selector))
                    return true;
            return false;
        });
    });
}

bool respondsToSelector(const Foundation::Object& object, std::string_view selector)
{
    return instancesRespondToSelector(object.className(), selector);
}

} // namespace Runtime
