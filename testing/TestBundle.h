// A small application bundle made for one test: a folder holding an Info.plist with the given
// entries and, when asked, the provisioning profile an ad hoc or enterprise build carries
// ("embedded.mobileprovision", copied from the fixtures: a signed-message wrapper around a
// property list with or without "ProvisionedDevices"). Make it the main bundle with
// Foundation::Bundle::setMainBundlePath.
//
//     auto path = Testing::TestBundle::make("beta", info, Testing::TestBundle::Profile::AdHoc);
#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace Testing {

class TestBundle {
public:
    enum class Profile {
        None,       // no "embedded.mobileprovision"
        AdHoc,      // lists one provisioned device
        Enterprise, // no device list
        Unreadable, // bytes without a property list
    };
    // A new folder under the test's root; raises a test failure when it cannot be written.
    static std::string make(const std::string& name, const Foundation::Dictionary& info,
                            Profile profile = Profile::None);
};

} // namespace Testing
