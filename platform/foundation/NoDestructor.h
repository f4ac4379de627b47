// Process-lifetime state: a value built on first use and never destroyed. Registries, hook
// tables and shared sessions are read by threads that can outlive `main` and the destruction of
// statics (pool workers, the network thread, a log call during shutdown), so they must never be
// torn down under them. Declare it as a function-local static, which also makes the first use
// thread-safe:
//     Registry& registry() { static Foundation::NoDestructor<Registry> s_registry; return *s_registry; }
#pragma once

#include <new>
#include <utility>

namespace Foundation {

template <class T> class NoDestructor {
public:
    template <class... Args> explicit NoDestructor(Args&&... args)
    {
        new (m_storage) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;
    // Nothing: the value stays for the whole process.
    ~NoDestructor() = default;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    const T& get() const { return *std::launder(reinterpret_cast<const T*>(m_storage)); }
    T& operator*() { return get(); }
    const T& operator*() const { return get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

} // namespace Foundation
