#include "platform/coredata/FetchRequest.h"

namespace CoreData {

std::shared_ptr<FetchRequest> FetchRequest::fetchRequestWithEntityName(std::string entityName)
{
    return std::make_shared<FetchRequest>(std::move(entityName));
}

std::string FetchRequest::description() const
{
    std::string out = "<NSFetchRequest: (entity: " + m_entityName + "; predicate: (" +
                      (m_predicate ? m_predicate->predicateFormat() : std::string("<null>")) +
                      "); sortDescriptors: (";
    for (size_t i = 0; i < m_sortDescriptors.size(); ++i)
        out += (i ? ", " : "") + m_sortDescriptors[i].description();
    return out + "); limit: " + std::to_string(m_fetchLimit) + ")>";
}

} // namespace CoreData
