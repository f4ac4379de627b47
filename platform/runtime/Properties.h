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

#include <functional>
#include <memory>
#include <string_view>

namespace Runtime {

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
