// A replaceable process-wide service: the one instance of a seam that a test, the shell or a
// later module fills (the application's parts, the playback host, the ad placement, the
// interface of the device family). Until something is installed, the first reader gets a
// default made by the slot's factory (or nothing, for a slot without one). Installing replaces
// whatever is there; installing a default keeps an instance that was installed before, so a
// module's start-up never overrides what a test put in first. Every operation is thread-safe.
//     Foundation::ServiceSlot<AppParts>& slot() {
//         static Foundation::NoDestructor<Foundation::ServiceSlot<AppParts>> s_slot(
//             [] { return std::make_shared<AppParts>(); });
//         return *s_slot; }
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace Foundation {

template <class T> class ServiceSlot {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    explicit ServiceSlot(Factory makeDefault = {}) : m_makeDefault(std::move(makeDefault)) {}
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    // The installed service, else the default (made once, on this first read), else nothing.
    std::shared_ptr<T> get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_service && !m_installed && m_makeDefault)
            m_service = m_makeDefault();
        return m_service;
    }
    // The installed service or the default made so far, without making one.
    std::shared_ptr<T> peek() const
    {
        std::lock_guard lock(m_mutex);
        return m_service;
    }
    // Replaces the service (nothing clears it: readers then get nothing, no default).
    void install(std::shared_ptr<T> service)
    {
        std::lock_guard lock(m_mutex);
        m_service = std::move(service);
        m_installed = true;
    }
    // Installs `service` unless one was installed before; answers whether it was.
    bool installDefault(std::shared_ptr<T> service)
    {
        std::lock_guard lock(m_mutex);
        if (m_installed)
            return false;
        m_service = std::move(service);
        m_installed = true;
        return true;
    }
    bool isInstalled() const
    {
        std::lock_guard lock(m_mutex);
        return m_installed;
    }

private:
    mutable std::mutex m_mutex;
    Factory m_makeDefault;
    std::shared_ptr<T> m_service;
    bool m_installed = false;
};

} // namespace Foundation
