#include "libs/datastack/ContextObservations.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>
#include <vector>

namespace DS {

namespace {

struct Entry {
    const void* observer;
    std::weak_ptr<const void> observerAlive;
    const void* observed;
    std::weak_ptr<const void> observedAlive;
    ContextObservations::Kind kind;
    Foundation::NotificationCenter::Observer registration;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
};

Registry& registry()
{
    static Foundation::NoDestructor<Registry> s_registry;
    return *s_registry;
}

// Removes the matching entries; their registrations are released after the lock is left, since
// releasing one waits for the notification center.
template <class Match> void removeWhere(Match&& match)
{
    std::vector<Entry> removed;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        for (auto it = r.entries.begin(); it != r.entries.end();) {
            if (match(*it)) {
                removed.push_back(std::move(*it));
                it = r.entries.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace

void ContextObservations::add(const void* observer, std::weak_ptr<const void> observerAlive,
                              const void* observed, std::weak_ptr<const void> observedAlive, Kind kind,
                              Foundation::NotificationCenter::Observer registration)
{
    // Entries of contexts that went away, and the one this replaces.
    removeWhere([&](const Entry& e) {
        return e.observerAlive.expired() || e.observedAlive.expired() ||
               (e.observer == observer && e.observed == observed && e.kind == kind);
    });
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.push_back({observer, std::move(observerAlive), observed, std::move(observedAlive), kind,
                         std::move(registration)});
}

void ContextObservations::remove(const void* observer, const void* observed, Kind kind)
{
    removeWhere(
        [&](const Entry& e) { return e.observer == observer && e.observed == observed && e.kind == kind; });
}

void ContextObservations::removeObserver(const void* observer)
{
    removeWhere([&](const Entry& e) { return e.observer == observer; });
}

void ContextObservations::removeAllOf(const void* object)
{
    removeWhere([&](const Entry& e) { return e.observer == object || e.observed == object; });
}

bool ContextObservations::contains(const void* observer, const void* observed, Kind kind)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& e : r.entries)
        if (e.observer == observer && e.observed == observed && e.kind == kind &&
            !e.observerAlive.expired() && !e.observedAlive.expired())
            return true;
    return false;
}

} // namespace DS
