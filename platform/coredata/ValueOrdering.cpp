#include "platform/coredata/detail/ValueOrdering.h"

#include <compare>

namespace CoreData::detail {

namespace {

Foundation::Int128 wideInteger(const Foundation::Value& v)
{
    if (v.isBool())
        return v.boolValue() ? 1 : 0;
    if (v.isUnsignedInteger())
        return Foundation::Int128(v.unsignedLongLongValue());
    return Foundation::Int128(v.longLongValue());
}

template <class T> int sign(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

std::optional<int> compareNumbers(const Foundation::Value& a, const Foundation::Value& b)
{
    if (!a.isNumber() || !b.isNumber())
        return std::nullopt;
    if (a.isDecimal() || b.isDecimal()) {
        std::partial_ordering order = a.decimalValue() <=> b.decimalValue();
        if (order == std::partial_ordering::unordered)
            return std::nullopt;
        return std::is_lt(order) ? -1 : std::is_gt(order) ? 1 : 0;
    }
    if (a.isReal() || b.isReal()) {
        double x = a.doubleValue(), y = b.doubleValue();
        if (x != x || y != y)
            return std::nullopt;
        return sign(x, y);
    }
    return sign(wideInteger(a), wideInteger(b));
}

} // namespace CoreData::detail
