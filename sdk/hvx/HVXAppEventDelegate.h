// Publisher-edition app events an ad page sends by gmsg: the event's name and its info text
// (or nothing). Called on the thread that handles the message (the main thread).
#pragma once

#include <memory>
#include <optional>
#include <string>

class HVXBannerView;
class HVXInterstitial;

class HVXAppEventDelegate {
public:
    virtual ~HVXAppEventDelegate() = default;
    virtual void adViewDidReceiveAppEvent(const std::shared_ptr<HVXBannerView>& view, const std::string& name,
                                          const std::optional<std::string>& info)
    {
    }
    virtual void interstitialDidReceiveAppEvent(const std::shared_ptr<HVXInterstitial>& interstitial,
                                                const std::string& name,
                                                const std::optional<std::string>& info)
    {
    }
};
