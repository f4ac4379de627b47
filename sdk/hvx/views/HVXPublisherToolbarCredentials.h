// The credentials the publisher toolbar's script hands back after a sign-in, kept for later
// launches in a keychain item named "HarlundAdsSDKToolbarCredentials" (never in the user
// defaults, where any code of the application could read them; a copy an older build left
// there is moved into the keychain on first use). The SDK neither reads nor interprets their
// keys: it hands them back to the script, and every ad request says that some are stored
// ("dpt").
//
//     if (HVXPublisherToolbarCredentials::hasToolbarCredentials()) parameters.set("dpt", "1");
//
// Writes are serialised by one process-wide lock. Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <mutex>
#include <optional>

class HVXPublisherToolbarCredentials
    : public Foundation::Named<HVXPublisherToolbarCredentials, "HVXPublisherToolbarCredentials"> {
public:
    static constexpr const char* StorageKey = "HarlundAdsSDKToolbarCredentials";

    // Whether a dictionary is stored.
    static bool hasToolbarCredentials();
    static std::mutex& credentialsLock();

    // Loads a copy of the stored dictionary, if any.
    HVXPublisherToolbarCredentials();

    const std::optional<Foundation::Dictionary>& credentials() const { return m_credentials; }
    // Keeps a copy and stores it; false when the keychain refused it.
    bool storeCredentials(const Foundation::Dictionary& credentials);
    void clearCredentials();

private:
    std::optional<Foundation::Dictionary> m_credentials;
};
