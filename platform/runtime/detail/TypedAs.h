// The cast behind the typed accessors and methods of Properties.h and Messages.h.
#pragma once

#include <typeinfo>

namespace Runtime::detail {

// The object as a T, or null: an object of exactly that type is cast without a search of
// the hierarchy; a subclass (or another type) goes through dynamic_cast.
template <class T, class O> T* typedAs(O& object)
{
    if (typeid(object) == typeid(T))
        return static_cast<T*>(&object);
    return dynamic_cast<T*>(&object);
}

} // namespace Runtime::detail
