// What to fetch: the entity (by name), an optional predicate, the order, how many (limit and
// offset), a batch size (a hint: results beyond the first batch stay faults until used), and
// the form of the results — objects, dictionaries of selected properties, object IDs, or only
// their count. Requests are plain values; a fetched-results controller holds its own and lets
// callers change it before fetching again.
#pragma once

#include "platform/coredata/Predicate.h"
#include "platform/coredata/SortDescriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CoreData {

class FetchRequest {
public:
    enum class ResultType { ManagedObject, ManagedObjectID, Dictionary, Count };

    FetchRequest() = default;
    explicit FetchRequest(std::string entityName) : m_entityName(std::move(entityName)) {}
    static std::shared_ptr<FetchRequest> fetchRequestWithEntityName(std::string entityName);

    const std::string& entityName() const { return m_entityName; }
    void setEntityName(std::string name) { m_entityName = std::move(name); }
    const std::optional<Predicate>& predicate() const { return m_predicate; }
    void setPredicate(std::optional<Predicate> predicate) { m_predicate = std::move(predicate); }
    const std::vector<SortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<SortDescriptor> descriptors)
    {
        m_sortDescriptors = std::move(descriptors);
    }
    // 0: no limit.
    size_t fetchLimit() const { return m_fetchLimit; }
    void setFetchLimit(size_t limit) { m_fetchLimit = limit; }
    size_t fetchOffset() const { return m_fetchOffset; }
    void setFetchOffset(size_t offset) { m_fetchOffset = offset; }
    // 0: every object is loaded at once.
    size_t fetchBatchSize() const { return m_fetchBatchSize; }
    void setFetchBatchSize(size_t size) { m_fetchBatchSize = size; }
    ResultType resultType() const { return m_resultType; }
    void setResultType(ResultType type) { m_resultType = type; }
    // Dictionary results: the attribute and to-one relationship names to include (a to-one
    // relationship answers the related object's ID); empty: every attribute.
    const std::vector<std::string>& propertiesToFetch() const { return m_propertiesToFetch; }
    void setPropertiesToFetch(std::vector<std::string> names) { m_propertiesToFetch = std::move(names); }
    // Hints the store may ignore: objects come back as faults, or without their values.
    bool returnsObjectsAsFaults() const { return m_returnsObjectsAsFaults; }
    void setReturnsObjectsAsFaults(bool faults) { m_returnsObjectsAsFaults = faults; }
    bool includesPropertyValues() const { return m_includesPropertyValues; }
    void setIncludesPropertyValues(bool include) { m_includesPropertyValues = include; }

    std::string description() const;

private:
    std::string m_entityName;
    std::optional<Predicate> m_predicate;
    std::vector<SortDescriptor> m_sortDescriptors;
    size_t m_fetchLimit = 0;
    size_t m_fetchOffset = 0;
    size_t m_fetchBatchSize = 0;
    ResultType m_resultType = ResultType::ManagedObject;
    std::vector<std::string> m_propertiesToFetch;
    bool m_returnsObjectsAsFaults = true;
    bool m_includesPropertyValues = true;
};

} // namespace CoreData
