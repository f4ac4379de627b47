// Reading and writing an object's properties by name, as key-value coding does: code that
// must not depend on a class's header (an agent reading "responseStatusCode" from a request,
// a nib setting an outlet) goes through per-class tables of accessors. Lookups start at the
// object's className() and walk the registered superclass chain, so a subclass inherits its
// superclass's keys and may override them.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/detail/TypedAs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

namespace detail {
struct PropertyAccessors;
}

using Getter = std::function<Foundation::Value(const Foundation::Object&)>;
using Setter = std::function<void(Foundation::Object&, const Foundation::Value&)>;
using OutletSetter =
    std::function<void(Foundation::Object& target, std::shared_ptr<Foundation::Object> value)>;

// A missing setter makes the property read-only. Registering a key again replaces it.
void registerProperty(std::string_view className, std::string_view key, Getter getter, Setter setter = {});
// Null for an unknown key (the platform would raise; nothing here relies on that).
Foundation::Value valueForKey(const Foundation::Object& object, std::string_view key);
// False for an unknown or read-only key.
bool setValueForKey(Foundation::Object& object, std::string_view key, const Foundation::Value& value);
bool hasProperty(std::string_view className, std::string_view key);

// Reads a fixed list of keys of objects as valueForKey does, for code that reads the same keys
// of objects of the same class again and again (an agent reading every finished request's
// outcome): the keys' getters are found once for a class and kept until an object of another
// class is read or a class table changes, so a read is then one comparison and the getter's
// call. One reader serves one thread at a time (a thread_local one, say).
class PropertyReader {
public:
    explicit PropertyReader(std::vector<std::string> keys);

    // The value of keys()[index] on the object; null for an unknown key.
    Foundation::Value read(const Foundation::Object& object, size_t index);

    const std::vector<std::string>& keys() const { return m_keys; }

private:
    void resolve(std::string_view className);

    std::vector<std::string> m_keys;
    std::vector<std::shared_ptr<const detail::PropertyAccessors>> m_accessors; // null: no such key
    std::string m_className;
    uint64_t m_generation = 0;
    bool m_resolved = false;
    bool m_reading = false; // a getter of this reader runs
};

// Outlets: an object's outlet members (Foundation::Outlet, found on the object itself, first)
// and the outlets whose setting does work of their class (a delegate, a data source), which
// the class registers here with their setter.
void registerOutlet(std::string_view className, std::string_view name, OutletSetter setter);
// False when the target has no outlet of that name.
bool setOutlet(Foundation::Object& target, std::string_view name, std::shared_ptr<Foundation::Object> value);
// The registered outlets of the class alone; the overload on an object also sees its members.
bool hasOutlet(std::string_view className, std::string_view name);
bool hasOutlet(const Foundation::Object& target, std::string_view name);

// Typed accessors: the object is cast to T; an object of another type reads as null and
// ignores writes (a class registered under a name its C++ type does not have).
template <class T, class F> Getter getterOf(F read)
{
    return [read = std::move(read)](const Foundation::Object& object) -> Foundation::Value {
        const T* typed = detail::typedAs<const T>(object);
        return typed ? Foundation::Value(read(*typed)) : Foundation::Value();
    };
}

template <class T, class F> Setter setterOf(F write)
{
    return [write = std::move(write)](Foundation::Object& object, const Foundation::Value& value) {
        if (T* typed = detail::typedAs<T>(object))
            write(*typed, value);
    };
}

template <class T, class V, class F> OutletSetter outletOf(F write)
{
    return [write = std::move(write)](Foundation::Object& object, std::shared_ptr<Foundation::Object> value) {
        if (T* typed = detail::typedAs<T>(object))
            write(*typed, std::dynamic_pointer_cast<V>(std::move(value)));
    };
}

} // namespace Runtime
