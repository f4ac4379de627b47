#include "sdk/hvx/mediation/detail/HVXMAdSizeUtilities.h"

#include "platform/foundation/BoxedRecord.h"

namespace {

HVXAdSize decodedOrInvalid(const Foundation::Value& value)
{
    HVXAdSize size = kHVXAdSizeInvalid;
    HVXMAdSizeUtilities::decodeNSValue(value, &size);
    return size;
}

Foundation::Value boxedBool(bool yes)
{
    return Foundation::Value::number(yes ? 1 : 0, 'c');
}

} // namespace

bool HVXMAdSizeUtilities::decodeNSValue(const Foundation::Value& value, HVXAdSize* size)
{
    auto record = Foundation::BoxedRecord::recordOf<HVXAdSize>(value, HVXAdSizeTypeEncoding);
    if (!record)
        return false;
    if (size)
        *size = *record;
    return true;
}

Foundation::Value HVXMAdSizeUtilities::HVXAdSizeEqualToSize(const Foundation::Value& a,
                                                            const Foundation::Value& b)
{
    HVXAdSize first{}, second{};
    return boxedBool(decodeNSValue(a, &first) && decodeNSValue(b, &second) &&
                     ::HVXAdSizeEqualToSize(first, second));
}

Foundation::Value HVXMAdSizeUtilities::CGSizeFromHVXAdSize(const Foundation::Value& value)
{
    return Foundation::BoxedRecord::valueWith(::CGSizeFromHVXAdSize(decodedOrInvalid(value)), "{CGSize=ff}");
}

Foundation::Value HVXMAdSizeUtilities::isHVXAdSizeValid(const Foundation::Value& value)
{
    return boxedBool(::isHVXAdSizeValid(decodedOrInvalid(value)));
}

std::string HVXMAdSizeUtilities::stringFromHVXAdSize(const Foundation::Value& value)
{
    return ::stringFromHVXAdSize(decodedOrInvalid(value));
}
