#include "toolkit/categories/NSArrayVelk.h"

#include "platform/foundation/Dictionary.h"
#include "platform/runtime/Properties.h"

#include <algorithm>
#include <cstdint>

namespace {

// valueForKey: as the element answers it; null for an element that has no keys.
Foundation::Value valueForKey(const Foundation::Value& element, std::string_view key)
{
    if (element.isDictionary())
        return element.dictionary()[key];
    if (auto object = element.object())
        return Runtime::valueForKey(*object, key);
    return {};
}

} // namespace

Foundation::Array NSArrayVelk::sortedArrayBy(const Foundation::Array& array, std::string_view key,
                                             bool ascending)
{
    Foundation::Array sorted = array;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Foundation::Value& a, const Foundation::Value& b) {
                         int64_t first = valueForKey(a, key).integerValue();
                         int64_t second = valueForKey(b, key).integerValue();
                         return ascending ? first < second : first > second;
                     });
    return sorted;
}
