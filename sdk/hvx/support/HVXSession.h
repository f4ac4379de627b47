// The ad SDK's session: one per process, with its identifier (made once from a random UUID),
// whether the application is active (only a finished launch followed by the background state
// says no), the device idiom, the store metadata of the installed application, and the
// start-up work done once before the first request (runEarlyActivities): observing the
// finished launch, then whatever the SDK's modules asked to run first (addEarlyActivity).
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HVXSession : public Foundation::Named<HVXSession, "HVXSession"> {
public:
    HVXSession();
    static std::shared_ptr<HVXSession> sharedInstance();

    uint64_t sessionID() const { return m_sessionID; }
    void setSessionID(uint64_t identifier) { m_sessionID = identifier; }
    std::string sessionIDAsString() const { return std::to_string(m_sessionID); }
    bool appFinishedLaunching() const { return m_appFinishedLaunching; }
    void setAppFinishedLaunching(bool finished) { m_appFinishedLaunching = finished; }

    bool isAppActive() const;
    bool isPhoneIdiom() const;
    // "<Documents>/../iTunesMetadata.plist", standardised.
    std::optional<std::string> iTunesMetadataPath() const;
    // The metadata file's dictionary, or an empty one.
    Foundation::Dictionary iTunesMetadata() const;

    // Once per process.
    void runEarlyActivities();
    // Work that must run before the first request (the MRAID interceptor's registration, the
    // adapter list); run in the order added. Added after the early activities ran, it runs at once.
    static void addEarlyActivity(std::function<void()> activity);

private:
    void appDidFinishLaunching();

    uint64_t m_sessionID = 0;
    bool m_appFinishedLaunching = false;
};
