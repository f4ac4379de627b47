#include "sdk/hvx/requests/HVXAdType.h"

#include "platform/foundation/Format.h"

std::shared_ptr<HVXAdType> HVXAdType::bannerAdTypeForSize(HVXAdSize adSize)
{
    return std::make_shared<HVXAdType>(adSize);
}

std::shared_ptr<HVXAdType> HVXAdType::interstitialAdType()
{
    auto type = std::make_shared<HVXAdType>(kHVXAdSizeInvalid);
    type->m_isInterstitial = true;
    return type;
}

bool HVXAdType::isEqual(const Foundation::Object& other) const
{
    auto* type = dynamic_cast<const HVXAdType*>(&other);
    if (!type)
        return false;
    if (m_isInterstitial && type->m_isInterstitial)
        return true;
    return HVXAdSizeEqualToSize(m_adSize, type->m_adSize);
}

bool HVXAdType::isValid() const
{
    return m_isInterstitial || isHVXAdSizeValid(m_adSize);
}

std::string HVXAdType::description() const
{
    if (m_isInterstitial)
        return Foundation::format("%@ interstitial type", std::string(className()));
    return Foundation::format("%@ banner with size: %@", std::string(className()),
                              stringFromHVXAdSize(m_adSize));
}
