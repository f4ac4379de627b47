// An interstitial ad: an ad with the time-out its dictionary gives ("interstitial_timeout").
#pragma once

#include "sdk/hvx/requests/detail/HVXAd.h"

class HVXAdInterstitial : public Foundation::Named<HVXAdInterstitial, "HVXAdInterstitial", HVXAd> {
public:
    static std::shared_ptr<HVXAdInterstitial> adWithDictionary(const Foundation::Dictionary& dictionary)
    {
        return makeAdWithDictionary<HVXAdInterstitial>(dictionary);
    }

    double interstitialTimeout() const { return m_interstitialTimeout; }
    void setInterstitialTimeout(double seconds) { m_interstitialTimeout = seconds; }

protected:
    void readDictionary(const Foundation::Dictionary& dictionary) override;

private:
    double m_interstitialTimeout = 0;
};
