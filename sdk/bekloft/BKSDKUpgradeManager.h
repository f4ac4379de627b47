// Migrates the SDK's cache folder when a build with a newer cache layout first runs: the layout
// version is kept in "latest_upgrade_version.msgpack" (a map {"version": int 32}) in the cache
// folder, and every upgrade step newer than it runs once, in order. The one step so far (13)
// wipes the folder. It runs before anything else touches the folder.
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BKSDKUpgradeManager : public Foundation::Named<BKSDKUpgradeManager, "BKSDKUpgradeManager"> {
public:
    struct Step {
        double version; // compared and stored by its integer part
        std::function<void()> upgrade;
    };

    static std::shared_ptr<BKSDKUpgradeManager> sharedSDKUpgradeManager();
    void upgradeSDKIfNecessary();

    std::vector<Step> _upgradePaths() const;
    // 0 when the file is missing or its "version" is no number.
    int32_t _getCurrentSDKUpgradeVersion() const;
    void _setCurrentSDKUpgradeVersion(int32_t version) const;
};
