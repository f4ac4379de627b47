// What a fetched-results controller tells its delegate: that changes which reached its
// context are about to be, and have been, taken into its results. Both are called at most once
// per turn of the context's queue, on that queue.
#pragma once

namespace CoreData {

class FetchedResultsController;

class FetchedResultsControllerDelegate {
public:
    virtual ~FetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(FetchedResultsController& controller) {}
    virtual void controllerDidChangeContent(FetchedResultsController& controller) {}
};

} // namespace CoreData
