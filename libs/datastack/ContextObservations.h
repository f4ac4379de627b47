// Internal to the data stack: the notification observations it makes between contexts (merging
// another context's saves, merging cloud imports), kept
// by (observer, observed, kind) so an observation is made once, can be removed by its pair, and
// goes with a context that is replaced in its role or dropped. Observations hold neither side
// alive: a handler finds its contexts through weak references and does nothing once one is gone.
#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <memory>

namespace DS {

class ContextObservations {
public:
    enum class Kind { Merge, MergeOnMainThread, CloudImports };

    // Replaces an observation of the same pair and kind. `observed` only identifies the sender.
    static void add(const void* observer, std::weak_ptr<const void> observerAlive, const void* observed,
                    std::weak_ptr<const void> observedAlive, Kind kind,
                    Foundation::NotificationCenter::Observer registration);
    static void remove(const void* observer, const void* observed, Kind kind);
    // Every observation the object makes ("removed as an observer of everything").
    static void removeObserver(const void* observer);
    // Every observation that involves the object, on either side.
    static void removeAllOf(const void* object);
    static bool contains(const void* observer, const void* observed, Kind kind);
};

} // namespace DS
