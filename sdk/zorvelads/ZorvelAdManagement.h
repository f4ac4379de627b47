// What the SDK's public interface asks of the ad manager: the root view controller, a space's
// size, a fetch prepared without showing (notification mode), a ready pending ad, showing an
// ad, whether a unit can be had within a time-out, a new ad shown now, the space's current ad
// and deregistering it. The shared ad manager answers unless a test installs a double here.
//
//     ZorvelAdManagement::slot().install(double);
#pragma once

#include "platform/foundation/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>

class ZorvelAd;
namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class ZorvelAdManagement {
public:
    using ViewPtr = std::shared_ptr<UIKit::View>;
    using AdPtr = std::shared_ptr<ZorvelAd>;
    virtual ~ZorvelAdManagement() = default;

    virtual void initialize(const std::shared_ptr<UIKit::ViewController>& rootViewController) = 0;
    virtual void setupDefaultsForAdSpace(const std::string& space, int32_t size) = 0;
    virtual AdPtr prepareAdForSpace(const std::string& space, const ViewPtr& viewContainer,
                                    int32_t notification) = 0;
    virtual AdPtr fetchPendingAdForSpace(const std::string& space) = 0;
    virtual bool displayAd(const AdPtr& ad) = 0;
    virtual bool isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int64_t timeout) = 0;
    virtual AdPtr showNewAdForSpace(const std::string& space, const ViewPtr& viewContainer,
                                    int64_t timeout) = 0;
    virtual AdPtr adForSpace(const std::string& space) = 0;
    virtual void deRegisterAdForSpace(const std::string& space) = 0;

    static Foundation::ServiceSlot<ZorvelAdManagement>& slot();
    // The installed double, else the shared ad manager.
    static std::shared_ptr<ZorvelAdManagement> current();
};
