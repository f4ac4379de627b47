// A method that other code may instrument at run time. The class routes the method through
// its hook point (`hook.call(...)`); an agent finds the point by class and method name,
// replaces the implementation with its own and keeps the answer of `replace` (the previous
// implementation) so its replacement can run it: around-advice that leaves the class's
// behaviour intact. `reset` puts the class's own implementation back.
//
// A class defines its points eagerly, beside its class registration, so that an agent that
// looks them up at start finds them:
//     namespace { const auto s_mainHook = Runtime::defineHook<void(Foundation::Object&)>(
//         HttpRequest::staticClassName(), "main",
//         [](Foundation::Object& r) { static_cast<HttpRequest&>(r).runMain(); }); }
// Calls may run on any thread while another thread replaces the implementation: a call
// keeps the implementation it started with alive until it returns.
#pragma once

#include "platform/foundation/Exception.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Runtime {

class HookBase {
public:
    virtual ~HookBase() = default;
    virtual bool isReplaced() const = 0;
    virtual void reset() = 0;
};

template <class Signature> class Hook;

template <class R, class... Args> class Hook<R(Args...)> : public HookBase {
public:
    using Function = std::function<R(Args...)>;

    explicit Hook(Function original)
        : m_original(std::make_shared<const Function>(checked(std::move(original)))), m_current(m_original)
    {
    }

    R call(Args... args) const
    {
        std::shared_ptr<const Function> implementation = m_current.load();
        return (*implementation)(std::forward<Args>(args)...);
    }

    // Installs `implementation` and answers the one it replaces.
    Function replace(Function implementation)
    {
        auto next = std::make_shared<const Function>(checked(std::move(implementation)));
        return *m_current.exchange(std::move(next));
    }

    Function current() const { return *m_current.load(); }
    const Function& original() const { return *m_original; }
    bool isReplaced() const override { return m_current.load() != m_original; }
    void reset() override { m_current.store(m_original); }

private:
    static Function checked(Function function)
    {
        if (!function)
            Foundation::Exception::raise(Foundation::InvalidArgumentException, "empty hook implementation");
        return function;
    }

    const std::shared_ptr<const Function> m_original;
    std::atomic<std::shared_ptr<const Function>> m_current;
};

namespace detail {
// Answers the hook already registered under the names, or registers `hook`.
std::shared_ptr<HookBase> addHook(std::string_view className, std::string_view method,
                                  std::shared_ptr<HookBase> hook);
std::shared_ptr<HookBase> findHook(std::string_view className, std::string_view method);
} // namespace detail

// Defines the hook point of `className`'s `method` (once: a second definition answers the
// first one). Raises when a point of that name exists with another signature.
template <class Signature>
std::shared_ptr<Hook<Signature>> defineHook(std::string_view className, std::string_view method,
                                            typename Hook<Signature>::Function original)
{
    auto hook = std::dynamic_pointer_cast<Hook<Signature>>(
        detail::addHook(className, method, std::make_shared<Hook<Signature>>(std::move(original))));
    if (!hook)
        Foundation::Exception::raise(Foundation::InvalidArgumentException,
                                     std::string("hook ") + std::string(className) + " " +
                                         std::string(method) + " exists with another signature");
    return hook;
}

// Nothing when the class has no such point, or when it has a different signature. The class
// itself is searched, not its superclasses: a point belongs to the class that defines it.
template <class Signature>
std::shared_ptr<Hook<Signature>> hookNamed(std::string_view className, std::string_view method)
{
    return std::dynamic_pointer_cast<Hook<Signature>>(detail::findHook(className, method));
}

bool hasHook(std::string_view className, std::string_view method);

} // namespace Runtime
