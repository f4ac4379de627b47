// What the service learns about the device: the device information map (model, processor,
// system, carrier, locale, language, connectivity, time zone, the ShareUDID value, and the
// application's device identifier and custom environment when it set them), built on first use
// and patched on the SDK queue when the application adds to it; and the small texts the SDK
// reports (orientation, battery, connectivity). Class methods only.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class BKDeviceInfo {
public:
    static void addCustomEnvironmentInformation(const std::optional<std::string>& value,
                                                const std::string& key);
    // Ignored unless the distribution method allows a device identifier; nothing removes it.
    static void setDeviceIdentifier(const std::optional<std::string>& identifier);
    static Foundation::Dictionary deviceInformation();
    // The "hw.machine" value.
    static std::string machine();
    // The name of the main program's processor ("x86_64", "armv7", ...).
    static std::string architecture();
    static std::optional<std::string> carrier();
    static std::string orientation();
    static std::string batteryState();
    static std::string connectivityState();

    static void resetForTesting();

    BKDeviceInfo() = delete;
};

// The ShareUDID protocol: applications on one device agree on one 40-digit identifier kept in up
// to 100 persistent pasteboards "org.ShareUDID.slot.<n>" (each an archived record under the type
// "org.ShareUDID"), voting by the most frequent value; the local record lives under the user
// default "ShareUDID". An application that opted out answers forty zeros.
class BK_ShareUDID {
public:
    struct Status {
        int code = 0; // 0 fine, 1 opted out, 2 a discrepancy between the local value and the slots
        std::string description;
    };

    static std::string value();
    static std::string valueWithError(Status* status);
    static void setOptOut(bool optOut);

    static Foundation::Dictionary _getDictFromPasteboard(const std::string& name);
    static void _setDict(const Foundation::Dictionary& dict, const std::string& name);
    static std::string _generateFreshShareUDID();

    static void resetForTesting();

    BK_ShareUDID() = delete;
};
