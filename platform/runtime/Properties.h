// Reading and writing an object's properties by name, as key-value coding does: code that
// must not depend on a class's header (an agent reading "responseStatusCode" from a request,
// a nib setting an outlet) goes through per-class tables of accessors. Lookups start at the
// object's className() and walk the registered superclass chain, so a subclass inherits its
// superclass's keys and may override them.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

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

void registerOutlet(std::string_view className, std::string_view name, OutletSetter setter);
// False when the target's class has no outlet of that name.
bool setOutlet(Foundation::Object& target, std::string_view name, std::shared_ptr<Foundation::Object> value);
bool hasOutlet(std::string_view className, std::string_view name);

// Typed accessors: the object is cast to T; an object of another type reads as null and
// ignores writes (a class registered under a name its C++ type does not have).
template <class T, class F> Getter getterOf(F read)
{
    return [read = std::move(read)](const Foundation::Object& object) -> Foundation::Value {
        const T* typed = dynamic_cast<const T*>(&object);
        return typed ? Foundation::Value(read(*typed)) : Foundation::Value();
    };
}

template <class T, class F> Setter setterOf(F write)
{
    return [write = std::move(write)](Foundation::Object& object, const Foundation::Value& value) {
        if (T* typed = dynamic_cast<T*>(&object))
            write(*typed, value);
    };
}

template <class T, class V, class F> OutletSetter outletOf(F write)
{
    return [write = std::move(write)](Foundation::Object& object, std::shared_ptr<Foundation::Object> value) {
        if (T* typed = dynamic_cast<T*>(&object))
            write(*typed, std::dynamic_pointer_cast<V>(std::move(value)));
    };
}

// An outlet a nib sets through T's setter of a weak reference to a V, on T's registered class.
template <class T, class V> void registerWeakOutlet(std::string_view name, void (T::*set)(std::weak_ptr<V>))
{
    registerOutlet(T::staticClassName(), name, outletOf<T, V>([set](T& target, std::shared_ptr<V> value) {
                       (target.*set)(std::move(value));
                   }));
}

} // namespace Runtime
