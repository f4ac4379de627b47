// Marks an object a request may carry as extras for one ad network (registered by class name).
#pragma once

#include "platform/foundation/Object.h"

class HVXAdNetworkExtras {
public:
    virtual ~HVXAdNetworkExtras() = default;
    // The registry key: the class's name.
    virtual std::string_view extrasClassName() const = 0;
};
