// The ad placement as the application core and the toolkit reach it: the four operations of the
// screens' ad manager that the settings, the hub and the players call, and the three that the
// banner slots ask (the network, the pause after a click, the click itself). The screens' ADSManager
// implements this interface and installs itself with setSharedManager at launch; until one is
// installed, the shared placement is this base class, which places no ads and only records
// what it was asked, in order (a build without screens runs on it, and tests read `calls()`).
//
//     AdPlacement::sharedManager()->updateADSforName(settings.networkName());
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The banner network chosen at the last settings document; 0 before any was stored.
enum ADSNetwork : uint32_t {
    ADSNetworkNone = 0,
    ADSNetworkTamblet = 1,
    ADSNetworkPexora = 2,
    ADSNetworkCadrelle = 3,
};

class AdPlacement {
public:
    // One operation the placement was asked for, with its argument (null when it has none
    // or was given nil).
    struct Call {
        std::string operation;
        Foundation::Value argument;
    };

    // The banner networks the settings document may name, whose numbers are 1, 2 and 3; the
    // placement takes any other name for "pexora".
    static constexpr const char* NetworkNames[] = {"tamblet", "pexora", "cadrelle"};

    virtual ~AdPlacement() = default;

    // The installed placement, or the recording one made on first use.
    static std::shared_ptr<AdPlacement> sharedManager();
    static void setSharedManager(std::shared_ptr<AdPlacement> manager);

    // The banner network's name from the settings document (nothing when it names none).
    virtual void updateADSforName(const std::optional<std::string>& name);
    virtual void updateAsdPopupShowPermissions(bool canShow);
    virtual void presentAdsPopoverIfNeeded();
    virtual void showFullScreenBanner();

    // What the banner slots ask: the recording placement has no network and no pause, and
    // records the click.
    virtual ADSNetwork currentNetworkName() const { return ADSNetworkNone; }
    virtual bool adsTemporaryRemoved() { return false; }
    virtual void didClickedOnAds();

    std::vector<Call> calls() const;

private:
    void record(std::string operation, Foundation::Value argument);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};
