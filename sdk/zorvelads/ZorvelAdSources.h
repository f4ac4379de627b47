// What the ad protocol reads of the rest of the SDK when it builds a request or fills an ad
// field: the targeting keywords and user cookies (each a snapshot, never the live dictionary),
// the test-ads switch, the size code recorded for a test space, copies of the frequency-cap
// records, and whether the ad manager has a root view controller (the store sheet needs one).
// The SDK's public interface, ad manager and cap manager install their answers here; until
// they do, a request carries no keywords and no test settings (the caps are the cap manager's).
//
//     ZorvelAdSources::slot().install(std::make_shared<MySources>());
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ServiceSlot.h"
#include "sdk/zorvelads/ZorvelFreqCapInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZorvelAdSources {
public:
    virtual ~ZorvelAdSources() = default;

    virtual Foundation::Dictionary keywords() { return {}; }
    virtual Foundation::Dictionary userCookies() { return {}; }
    virtual bool isTestDevice() { return false; }
    virtual int32_t adSizeForTestAdSpace(const std::string& space)
    {
        (void)space;
        return 0;
    }
    // Copies of the cap manager's records.
    virtual std::vector<std::shared_ptr<ZorvelFreqCapInfo>> getAllFreqCapInfoObjects();
    virtual bool hasRootViewController() { return false; }

    // The installed sources, else defaults that answer as above.
    static Foundation::ServiceSlot<ZorvelAdSources>& slot();
    static std::shared_ptr<ZorvelAdSources> current();
};
