#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Thread.h"

#include <algorithm>
#include <optional>

namespace Foundation {

NotificationCenter::Observer::Observer(Observer&& other) noexcept : m_center(other.m_center), m_id(other.m_id)
{
    other.m_center = nullptr;
    other.m_id = 0;
}

NotificationCenter::Observer& NotificationCenter::Observer::operator=(Observer&& other) noexcept
{
    if (this != &other) {
        remove();
        m_center = other.m_center;
        m_id = other.m_id;
        other.m_center = nullptr;
        other.m_id = 0;
    }
    return *this;
}

NotificationCenter::Observer::~Observer()
{
    remove();
}

void NotificationCenter::Observer::remove()
{
    if (m_center && m_id)
        m_center->removeId(m_id);
    m_center = nullptr;
    m_id = 0;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NoDestructor<NotificationCenter> s_center; // observers may outlive statics
    return *s_center;
}

NotificationCenter::Observer NotificationCenter::addObserver(std::string name, Value sender, Handler handler,
                                                             std::shared_ptr<OperationQueue> queue)
{
    std::lock_guard lock(m_mutex);
    uint64_t id = m_nextId++;
    m_registrations.push_back({id, nullptr, std::move(name), std::move(sender),
                               std::make_shared<Handler>(std::move(handler)), std::move(queue)});
    return Observer(this, id);
}

void NotificationCenter::addObserver(const void* owner, std::string name, Value sender, Handler handler)
{
    std::lock_guard lock(m_mutex);
    uint64_t id = m_nextId++;
    m_registrations.push_back({id, owner, std::move(name), std::move(sender),
                               std::make_shared<Handler>(std::move(handler)), nullptr});
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name, const Value& sender)
{
    std::vector<Registration> removed; // handlers released outside the lock
    std::lock_guard lock(m_mutex);
    for (auto it = m_registrations.begin(); it != m_registrations.end();) {
        bool match = it->owner == owner && owner && (name.empty() || it->name == name) &&
                     (sender.isNull() || senderMatches(sender, it->sender));
        if (match) {
            removed.push_back(std::move(*it));
            it = m_registrations.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::removeId(uint64_t id)
{
    // The handler and the sender are released outside the lock: the sender's last reference may
    // go with its registration, and its destructor may remove observers of its own.
    std::optional<Registration> removed;
    std::lock_guard lock(m_mutex);
    auto it =
        std::find_if(m_registrations.begin(), m_registrations.end(), [&](auto& r) { return r.id == id; });
    if (it != m_registrations.end()) {
        removed = std::move(*it);
        m_registrations.erase(it);
    }
}

bool NotificationCenter::isRegistered(uint64_t id) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_registrations.begin(), m_registrations.end(), [&](auto& r) { return r.id == id; });
}

bool NotificationCenter::senderMatches(const Value& wanted, const Value& actual)
{
    if (wanted.isNull())
        return true;
    // Objects match by identity, as the platform compares senders.
    if (wanted.isObject() || actual.isObject())
        return wanted.object() == actual.object();
    return wanted == actual;
}

bool NotificationCenter::hasObserver(std::string_view name, const Value& sender) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_registrations.begin(), m_registrations.end(), [&](const Registration& r) {
        return (r.name.empty() || r.name == name) && senderMatches(r.sender, sender);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    struct Target {
        uint64_t id;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<OperationQueue> queue;
    };
    std::vector<Target> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& r : m_registrations)
            if ((r.name.empty() || r.name == notification.name) &&
                senderMatches(r.sender, notification.object))
                targets.push_back({r.id, r.handler, r.queue});
    }
    for (auto& t : targets) {
        // An observer removed by an earlier one during this post is not called.
        if (!isRegistered(t.id))
            continue;
        if (!t.queue || (t.queue == OperationQueue::mainQueue() && Thread::isMainThread())) {
            (*t.handler)(notification);
            continue;
        }
        auto op = BlockOperation::create([handler = t.handler, notification] { (*handler)(notification); });
        t.queue->addOperation(op);
        op->waitUntilFinished();
    }
}

void NotificationCenter::post(std::string name, Value object, Dictionary userInfo)
{
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

} // namespace Foundation
