// The JSON document that is the body of every request the SDK sends its server: the SDK ("sdk"),
// the host application ("app"), the device ("device", with its "identities" and "screen") and,
// when the application gave them and the user is no child, the user ("social"). Built afresh on
// every call from the session manager and the device, so an instance holds nothing and may be
// made wherever a document is needed. It also gives the browser User-Agent the HTTP client
// sends until the session has one, and prints the environment log.
//
//     std::string body = TambletDeviceInfo().toTambletJsonEntity();
#pragma once

#include "platform/foundation/Dictionary.h"

#include <optional>
#include <string>

class TambletDeviceInfo {
public:
    static constexpr const char* AdSupportWarning = "WARNING: YOU MUST INCLUDE THE FRAMEWORK AdSupport!!";

    // The whole document.
    Foundation::Dictionary deviceInfo() const;
    // The document as compact JSON text.
    std::string toTambletJsonEntity() const;

    // "sdk": "version", "name", "testing_mode", ending at the first absent value.
    Foundation::Dictionary sdkVersion() const;
    Foundation::Dictionary appInfo() const;
    // "device": ending at the first absent value.
    Foundation::Dictionary device() const;
    Foundation::Dictionary identities() const;
    Foundation::Dictionary screenInfo() const;
    // "social": empty for a user under 13.
    Foundation::Dictionary userInfo() const;
    // Never set: always nothing.
    std::optional<Foundation::Dictionary> appVersion() const { return std::nullopt; }

    // "with_ads" (mode 1), "without_ads" (mode 2), nothing otherwise.
    std::optional<std::string> testingMode() const;
    // The empty text before system 6.0; nothing (with the warning) without the ad-support
    // framework.
    std::optional<std::string> identifierForAdvertising() const;
    std::string identifierForVendor() const;
    // "true" when the user limits ad tracking, "false" when not; empty before system 6.0.
    std::string limitAdTracking() const;
    // "en0"'s address as six upper-case hex pairs joined by colons; nothing (with its line on
    // standard output) when the device has none.
    std::optional<std::string> macAddress() const;
    std::optional<std::string> model() const;
    // "wifi", "wwan", or nothing without a connection.
    std::optional<std::string> connectionSpeed() const;
    // What a new web view answers for "navigator.userAgent"; made on the main thread (a caller
    // elsewhere waits for it there).
    std::string userAgent() const;

    void printEnvironmentInformationWithAppID(const std::optional<std::string>& appID) const;
};
