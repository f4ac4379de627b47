// A class known to the run time by name. Code that picks a class from a name it read
// somewhere (mediation adapters named by the ad server, ad-network plug-ins, nib classes,
// the request class an agent instruments) asks the registry with `classNamed`; a class that
// has no counterpart here is simply not registered, so the lookup answers nothing, as on a
// device without that framework. A registered class knows its superclass (by name), the
// protocols it adopts, the capability tags others scan for, the selectors its instances
// answer, and, only when it may be created by name, a factory.
//
// A class names itself once (Foundation::Named) and its module registers it under that name,
// with its C++ base's name as superclass, in the module's one `registerClasses()`:
//     void registerClasses() {
//         Runtime::registerClass<HVXMAdapterHTML>({.protocols = {"HVXMAdNetworkAdapter"},
//                                                  .factory = Runtime::factoryOf<HVXMAdapterHTML>()});
//     }
// The module's entry calls it, never a static initialiser: a static library's object file
// that nothing references is left out by the linker, and a class found only by name (ad
// adapters, nib classes) is referenced by nothing.
#pragma once

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

using Factory = std::function<std::shared_ptr<Foundation::Object>()>;

// The root class every registered chain ends at unless it names another root: the class
// every object with identity derives from.
inline constexpr std::string_view RootClassName = Foundation::Object::staticClassName();

struct ClassDescription {
    std::string name{};                        // filled by registerClass<T> from the class's own name
    std::string superclassName{RootClassName}; // empty for a root class
    std::vector<std::string> protocols{};
    std::vector<std::string> tags{};
    // Selectors instances answer besides their registered methods, actions, hooks and
    // properties (for respondsToSelector checks on methods called directly in C++).
    std::vector<std::string> selectors{};
    Factory factory{}; // empty: the class cannot be created by name
};

template <class T> Factory factoryOf()
{
    return [] { return std::static_pointer_cast<Foundation::Object>(Foundation::Object::create<T>()); };
}

class Class {
public:
    explicit Class(ClassDescription description);

    const std::string& name() const { return m_name; }
    const std::string& superclassName() const { return m_superclassName; }
    // Nothing for a root class or when the superclass is not registered.
    std::shared_ptr<const Class> superclass() const;

    // This class alone.
    bool adoptsProtocol(std::string_view protocol) const;
    bool hasTag(std::string_view tag) const;
    bool declaresSelector(std::string_view selector) const;
    // Through the superclass chain.
    bool conformsToProtocol(std::string_view protocol) const;
    // True for the class itself too, as the platform's subclass test.
    bool isSubclassOf(std::string_view ancestor) const;
    bool instancesRespondToSelector(std::string_view selector) const;

    bool canInstantiate() const { return static_cast<bool>(m_factory); }
    // Nothing when the class has no factory.
    std::shared_ptr<Foundation::Object> instantiate() const;

private:
    std::string m_name;
    std::string m_superclassName;
    std::set<std::string, std::less<>> m_protocols;
    std::set<std::string, std::less<>> m_tags;
    std::set<std::string, std::less<>> m_selectors;
    Factory m_factory;
};

// Registers (or replaces) a class; a superclass chain that would loop raises. The
// superclass need not be registered yet.
std::shared_ptr<const Class> registerClass(ClassDescription description);
std::shared_ptr<const Class> classNamed(std::string_view name);
// Makes the name unknown again (its property and method tables stay), so code that looks the
// class up by name finds it absent, as on a device without that framework. Tests use it.
void unregisterClass(std::string_view name);
// Every registered class, ordered by name.
std::vector<std::shared_ptr<const Class>> classList();
std::vector<std::shared_ptr<const Class>> classesWithTag(std::string_view tag);

// False when `className` is not registered.
bool isSubclassOf(std::string_view className, std::string_view ancestor);
bool conformsToProtocol(std::string_view className, std::string_view protocol);
// Creates an object only through the registered factory; nothing otherwise.
std::shared_ptr<Foundation::Object> instantiate(std::string_view className);
// Looks the object up by its className(); an unregistered class answers as NSObject.
bool respondsToSelector(const Foundation::Object& object, std::string_view selector);
bool instancesRespondToSelector(std::string_view className, std::string_view selector);

// Registers the named class T (a Foundation::Named) under its own name, with its C++ base's
// name as superclass; the description adds protocols, tags, selectors and a factory.
template <class T> std::shared_ptr<const Class> registerClass(ClassDescription description = {})
{
    description.name = std::string(T::staticClassName());
    description.superclassName = std::string(T::Superclass::staticClassName());
    return registerClass(std::move(description));
}

} // namespace Runtime
