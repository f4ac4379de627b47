#include "platform/runtime/detail/ClassTable.h"

#include "platform/foundation/NoDestructor.h"

#include <algorithm>

namespace Runtime::detail {

// The table and its lock are never destroyed: work on the pool's threads can look classes up
// while the process exits.
std::shared_mutex& ClassTable::mutex()
{
    static Foundation::NoDestructor<std::shared_mutex> s_mutex;
    return *s_mutex;
}

std::atomic<uint64_t>& ClassTable::generationCounter()
{
    static std::atomic<uint64_t> s_generation{0};
    return s_generation;
}

ClassRecords& ClassTable::records()
{
    static Foundation::NoDestructor<ClassRecords> s_records([] {
        // The root answers the messages every object answers on the platform; the agent,
        // for one, asks a request whether it responds to valueForKey: before reading it.
        ClassDescription root{
            .name = std::string(RootClassName),
            .superclassName = "",
            .protocols = {"NSObject"},
            .selectors = {"valueForKey:", "setValue:forKey:", "respondsToSelector:", "conformsToProtocol:",
                          "isKindOfClass:", "performSelector:", "performSelector:withObject:",
                          "performSelector:withObject:withObject:", "description", "isEqual:", "class",
                          "init"}};
        ClassRecords records;
        records[std::string(RootClassName)].cls = std::make_shared<const Class>(std::move(root));
        return records;
    }());
    return *s_records;
}

std::vector<const ClassRecord*> ClassTable::chain(const ClassRecords& records, std::string_view className)
{
    std::vector<const ClassRecord*> result;
    std::string_view name = className;
    bool reachedRoot = false;
    // Bounded by the number of records: registration refuses loops, but replacing a class
    // could still build one through names registered later.
    for (size_t step = 0; step <= records.size(); ++step) {
        auto it = records.find(name);
        if (it == records.end())
            break;
        result.push_back(&it->second);
        if (!it->second.cls)
            break;
        if (it->second.cls->superclassName().empty()) {
            reachedRoot = true;
            break;
        }
        name = it->second.cls->superclassName();
    }
    if (!reachedRoot) {
        const ClassRecord& root = records.find(RootClassName)->second;
        if (std::find(result.begin(), result.end(), &root) == result.end())
            result.push_back(&root);
    }
    return result;
}

ClassRecord& ClassTable::recordFor(ClassRecords& records, std::string_view className)
{
    auto it = records.find(className);
    if (it == records.end())
        it = records.emplace(std::string(className), ClassRecord{}).first;
    return it->second;
}

} // namespace Runtime::detail
