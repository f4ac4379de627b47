#include "platform/coredata/FetchedResultsController.h"

#include "platform/coredata/KeyValueCoding.h"
#include "platform/coredata/ObjectAccess.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/String.h"

#include <unordered_set>

namespace CoreData {

std::shared_ptr<FetchedResultsController>
FetchedResultsController::create(std::shared_ptr<FetchRequest> request,
                                 std::shared_ptr<ManagedObjectContext> context,
                                 std::string sectionNameKeyPath, std::string cacheName)
{
    return std::make_shared<FetchedResultsController>(std::move(request), std::move(context),
                                                      std::move(sectionNameKeyPath), std::move(cacheName));
}

FetchedResultsController::FetchedResultsController(std::shared_ptr<FetchRequest> request,
                                                   std::shared_ptr<ManagedObjectContext> context,
                                                   std::string sectionNameKeyPath, std::string cacheName)
    : m_request(std::move(request)), m_context(std::move(context)),
      m_sectionNameKeyPath(std::move(sectionNameKeyPath)), m_cacheName(std::move(cacheName))
{
    if (!m_request || !m_context)
        Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                     "a fetched-results controller needs a fetch request and a context");
}

FetchedResultsController::~FetchedResultsController()
{
    if (m_observer)
        m_context->removeChangeObserver(m_observer);
}

bool FetchedResultsController::performFetch(Foundation::ErrorPtr* error)
{
    if (!m_observer) {
        std::weak_ptr<FetchedResultsController> weak = self<FetchedResultsController>();
        m_observer = m_context->addChangeObserver([weak](const ManagedObjectContext::ChangeSummary& changes) {
            if (auto self = weak.lock())
                self->contextChanged(changes);
        });
    }
    return fetch(error);
}

bool FetchedResultsController::fetch(Foundation::ErrorPtr* error)
{
    FetchRequest request = *m_request;
    // Sections read every object's section value: load them all at once.
    if (!m_sectionNameKeyPath.empty())
        request.setFetchBatchSize(0);
    auto objects = m_context->fetchObjects(request, error);
    if (!objects)
        return false;
    m_objects = std::move(*objects);
    m_sections.clear();
    if (m_sectionNameKeyPath.empty()) {
        m_sections.push_back({"", "", m_objects});
        return true;
    }
    for (const auto& object : m_objects) {
        Foundation::Value value = valueForKeyPath(Foundation::Value(object), m_sectionNameKeyPath);
        std::string name = value.isNull() ? std::string() : value.description();
        if (m_sections.empty() || m_sections.back().name != name) {
            std::string title = Foundation::uppercase(Foundation::substringToUTF16(name, 1));
            m_sections.push_back({name, title, {}});
        }
        m_sections.back().objects.push_back(object);
    }
    return true;
}

std::shared_ptr<ManagedObject> FetchedResultsController::objectAtIndexPath(size_t section, size_t row) const
{
    if (section >= m_sections.size() || row >= m_sections[section].objects.size())
        Foundation::Exception::raise(Foundation::RangeException, "no object at index " + std::to_string(row) +
                                                                     " in section at index " +
                                                                     std::to_string(section));
    return m_sections[section].objects[row];
}

std::optional<std::pair<size_t, size_t>>
FetchedResultsController::indexPathForObject(const std::shared_ptr<ManagedObject>& object) const
{
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t r = 0; r < m_sections[s].objects.size(); ++r)
            if (m_sections[s].objects[r] == object)
                return std::make_pair(s, r);
    return std::nullopt;
}

void FetchedResultsController::contextChanged(const ManagedObjectContext::ChangeSummary& changes)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    const EntityDescription* entity = nullptr;
    if (auto model = m_context->managedObjectModel())
        entity = model->entityNamed(m_request->entityName());
    if (!entity)
        return;
    // Paths through relationships can change with any entity.
    auto throughRelationship = [](const std::string& path) { return path.find('.') != std::string::npos; };
    bool wide = throughRelationship(m_sectionNameKeyPath);
    for (const auto& sort : m_request->sortDescriptors())
        wide = wide || throughRelationship(sort.key());
    if (m_request->predicate())
        wide = wide || throughRelationship(m_request->predicate()->predicateFormat());
    if (!changes.everything && !wide && !changes.entities.count(entity->index()))
        return;

    std::unordered_set<uint64_t> before;
    for (const auto& object : m_objects)
        before.insert(ObjectAccess::rowKey(*object));
    auto previous = m_objects;
    if (!fetch(nullptr))
        return;
    bool differs = changes.everything || wide || previous != m_objects;
    for (size_t i = 0; !differs && i < m_objects.size(); ++i)
        differs = changes.keys.count(ObjectAccess::rowKey(*m_objects[i])) != 0;
    for (uint64_t key : changes.keys)
        differs = differs || before.count(key);
    if (!differs)
        return;
    delegate->controllerWillChangeContent(*this);
    delegate->controllerDidChangeContent(*this);
}

} // namespace CoreData
