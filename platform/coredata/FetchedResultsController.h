// Keeps the results of a fetch request in a context for a table: the fetched objects, split into
// sections by a key path, addressed by section and row. After performFetch it watches its
// context; when changes that touch its entity reach the context (its own edits, a child's save,
// a merged save of another context) it fetches again and tells its delegate, once per turn of
// the context's queue. The request may be changed and fetched again with performFetch.
#pragma once

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "platform/coredata/FetchedResultsSectionInfo.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CoreData {

class FetchedResultsController
    : public Foundation::Named<FetchedResultsController, "NSFetchedResultsController"> {
public:
    // The cache name is kept only to be read back: results are never cached on disk.
    static std::shared_ptr<FetchedResultsController> create(std::shared_ptr<FetchRequest> request,
                                                            std::shared_ptr<ManagedObjectContext> context,
                                                            std::string sectionNameKeyPath = {},
                                                            std::string cacheName = {});
    FetchedResultsController(std::shared_ptr<FetchRequest> request,
                             std::shared_ptr<ManagedObjectContext> context, std::string sectionNameKeyPath,
                             std::string cacheName);
    ~FetchedResultsController() override;

    const std::shared_ptr<FetchRequest>& fetchRequest() const { return m_request; }
    const std::shared_ptr<ManagedObjectContext>& managedObjectContext() const { return m_context; }
    const std::string& sectionNameKeyPath() const { return m_sectionNameKeyPath; }
    const std::string& cacheName() const { return m_cacheName; }
    std::shared_ptr<FetchedResultsControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<FetchedResultsControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Runs the request (in the context, on the caller's thread, which must be the context's).
    bool performFetch(Foundation::ErrorPtr* error = nullptr);
    const std::vector<std::shared_ptr<ManagedObject>>& fetchedObjects() const { return m_objects; }
    const std::vector<FetchedResultsSectionInfo>& sections() const { return m_sections; }
    // Raises NSRangeException outside the sections.
    std::shared_ptr<ManagedObject> objectAtIndexPath(size_t section, size_t row) const;
    std::optional<std::pair<size_t, size_t>>
    indexPathForObject(const std::shared_ptr<ManagedObject>& object) const;

private:
    void contextChanged(const ManagedObjectContext::ChangeSummary& changes);
    bool fetch(Foundation::ErrorPtr* error);

    std::shared_ptr<FetchRequest> m_request;
    std::shared_ptr<ManagedObjectContext> m_context;
    std::string m_sectionNameKeyPath;
    std::string m_cacheName;
    std::weak_ptr<FetchedResultsControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<ManagedObject>> m_objects;
    std::vector<FetchedResultsSectionInfo> m_sections;
    uint64_t m_observer = 0;
};

} // namespace CoreData
