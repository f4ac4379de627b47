// Ad sizes for adapters that pass them boxed (Foundation::BoxedRecord with the size's type
// encoding "{HVXAdSize={CGSize=ff}I}"): decoding, comparing, converting, testing and naming.
// A value that does not decode counts as kHVXAdSizeInvalid; booleans come back boxed as numbers
// of type "c".
#pragma once

#include "platform/foundation/Value.h"
#include "sdk/hvx/HVXAdSize.h"

#include <string>

class HVXMAdSizeUtilities {
public:
    HVXMAdSizeUtilities() = delete;

    // True, with the size written, only for a boxed size of exactly that encoding.
    static bool decodeNSValue(const Foundation::Value& value, HVXAdSize* size);
    static Foundation::Value HVXAdSizeEqualToSize(const Foundation::Value& a, const Foundation::Value& b);
    // A boxed CGSize ("{CGSize=ff}").
    static Foundation::Value CGSizeFromHVXAdSize(const Foundation::Value& value);
    static Foundation::Value isHVXAdSizeValid(const Foundation::Value& value);
    static std::string stringFromHVXAdSize(const Foundation::Value& value);
};
