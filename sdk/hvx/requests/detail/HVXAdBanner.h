// A banner ad: an ad with the refresh interval its dictionary gives ("refresh_rate").
#pragma once

#include "sdk/hvx/requests/detail/HVXAd.h"

class HVXAdBanner : public Foundation::Named<HVXAdBanner, "HVXAdBanner", HVXAd> {
public:
    static std::shared_ptr<HVXAdBanner> adWithDictionary(const Foundation::Dictionary& dictionary)
    {
        return makeAdWithDictionary<HVXAdBanner>(dictionary);
    }

    double refreshInterval() const { return m_refreshInterval; }
    void setRefreshInterval(double seconds) { m_refreshInterval = seconds; }

protected:
    void readDictionary(const Foundation::Dictionary& dictionary) override;

private:
    double m_refreshInterval = 0;
};
