// A process-wide side table that attaches a private companion (kept alive) to a public object
// (not kept: compared by address). The owner removes its entry before it goes away.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>

class HVXPrivateUtilities {
public:
    HVXPrivateUtilities() = delete;

    // Adds the pair unless the key already has one.
    static void setPrivateObject(std::shared_ptr<Foundation::Object> object, const void* key);
    static std::shared_ptr<Foundation::Object> privateObjectForKey(const void* key);
    // The removed companion is handed back, so the caller may still use it.
    static std::shared_ptr<Foundation::Object> removePrivateObjectForKey(const void* key);

    template <class T> static std::shared_ptr<T> privateObjectAs(const void* key)
    {
        return std::dynamic_pointer_cast<T>(privateObjectForKey(key));
    }
};
