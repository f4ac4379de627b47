// What the ad cache tells the ad manager when a fetch that was not silent ends: the space now
// has units, or it has none (code 104) or the request failed (code 117), with the view container
// and the time-out the fetch was asked with (the manager reads its mode from it). The shared ad
// manager hears unless a test installs another listener here. Called on the main thread.
//
//     ZorvelAdAvailability::slot().install(recorder);
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace UIKit {
class View;
}

class ZorvelAdAvailability {
public:
    virtual ~ZorvelAdAvailability() = default;
    virtual void adsAvailableForSpace(const std::string& space,
                                      const std::shared_ptr<UIKit::View>& viewContainer, int64_t timeout) = 0;
    virtual void adsNotAvailableForSpace(const std::string& space,
                                         const std::shared_ptr<UIKit::View>& viewContainer, int64_t timeout,
                                         const std::shared_ptr<Foundation::Error>& error) = 0;

    static Foundation::ServiceSlot<ZorvelAdAvailability>& slot();
    // The installed listener, else the shared ad manager.
    static std::shared_ptr<ZorvelAdAvailability> current();
};
