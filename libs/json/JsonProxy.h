// An object that can be written as JSON although it is none of the JSON types: it answers a
// stand-in value (a dictionary, an array, a string, ...) that the writer writes in its place.
// Objects carried inside a Foundation::Value opt in by deriving from it as well.
#pragma once

#include "platform/foundation/Value.h"

class JsonProxy {
public:
    virtual ~JsonProxy() = default;
    virtual Foundation::Value proxyForJson() const = 0;
};
