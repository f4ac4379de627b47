// The ad-support framework's identifier manager ("ASIdentifierManager"): the device's
// advertising identifier and whether the user allows ad tracking. Code that uses it finds the
// class by name, as on a device where the framework may be missing: it is absent (the name is
// not registered) unless a test installs it or the device profile carries an advertising
// identifier (registerClasses, which the shell calls at launch).
//
//     AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
//     auto found = Runtime::classNamed("ASIdentifierManager");   // now present
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace AdSupport {

class IdentifierManager : public Foundation::Named<IdentifierManager, "ASIdentifierManager"> {
public:
    // The shared manager; nothing while the framework is absent.
    static std::shared_ptr<IdentifierManager> sharedManager();
    // Makes the framework present, answering this identifier (and the tracking switch).
    static void install(std::string advertisingIdentifier, bool trackingEnabled = true);
    // Makes the framework present when the current device profile has an advertising identifier.
    static void registerClasses();
    static bool isPresent();

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string advertisingIdentifier() const;
    bool isAdvertisingTrackingEnabled() const;

    IdentifierManager() = default;

private:
    std::string m_identifier;
    bool m_trackingEnabled = true;
};

} // namespace AdSupport
