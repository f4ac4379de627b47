// Notifications by name between parts of the system. Observers register for a name (or all
// names) and optionally one sender; posting delivers synchronously on the posting thread,
// or, for an observer registered with an operation queue, on that queue while the poster
// waits. An observer registered with a token is removed when the token goes away; one
// registered for an owner is removed by removeObserver(owner) (what an owner does when it
// is destroyed).
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class OperationQueue;

struct Notification {
    std::string name;
    // The sender, or the payload the system's own notifications carry.
    Value object;
    Dictionary userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // Removes its registration when destroyed or reset; movable, not copyable.
    class Observer {
    public:
        Observer() = default;
        Observer(NotificationCenter* center, uint64_t id) : m_center(center), m_id(id) {}
        Observer(Observer&& other) noexcept;
        Observer& operator=(Observer&& other) noexcept;
        Observer(const Observer&) = delete;
        Observer& operator=(const Observer&) = delete;
        ~Observer();
        void remove();
        bool isActive() const { return m_id != 0; }

    private:
        NotificationCenter* m_center = nullptr;
        uint64_t m_id = 0;
    };

    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null sender observes every sender.
    [[nodiscard]] Observer addObserver(std::string name, Value sender, Handler handler,
                                       std::shared_ptr<OperationQueue> queue = nullptr);
    void addObserver(const void* owner, std::string name, Value sender, Handler handler);
    // Removes the owner's registrations, all of them or those for the name (and sender).
    void removeObserver(const void* owner, std::string_view name = {}, const Value& sender = {});

    // Whether posting the name from the sender would reach an observer now (so a poster can
    // spare itself building a payload nobody reads).
    bool hasObserver(std::string_view name, const Value& sender) const;
    void post(const Notification& notification);
    void post(std::string name, Value object = {}, Dictionary userInfo = {});

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Registration {
        uint64_t id;
        const void* owner;
        std::string name;
        Value sender;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<OperationQueue> queue;
    };

    void removeId(uint64_t id);
    bool isRegistered(uint64_t id) const;
    static bool senderMatches(const Value& wanted, const Value& actual);

    mutable std::mutex m_mutex;
    std::vector<Registration> m_registrations;
    uint64_t m_nextId = 1;
};

} // namespace Foundation
