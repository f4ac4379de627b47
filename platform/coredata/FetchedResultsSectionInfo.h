// One section of a fetched-results controller: the objects in a run of equal values at the
// section key path (all objects when the controller has no section key path).
#pragma once

#include "platform/coredata/ManagedObject.h"

#include <memory>
#include <string>
#include <vector>

namespace CoreData {

struct FetchedResultsSectionInfo {
    std::string name;
    // The name's first character in upper case.
    std::string indexTitle;
    std::vector<std::shared_ptr<ManagedObject>> objects;

    size_t numberOfObjects() const { return objects.size(); }
};

} // namespace CoreData
