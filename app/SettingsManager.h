// The server's settings document, the application's only run-time configuration: which base
// address the catalogue and details requests go to, which of the two catalogue data sets to
// read, and which ad networks to use with which identifiers. The last document received is
// kept whole in the user defaults ("kSettingsKey"); every getter reads it at the moment of
// the call, so a new document takes effect at once. The one instance lives as the hub's
// `settingsManager`; the address operations are class functions usable from any thread.
//
//     SettingsManager::storeSettings(document);                 // the settings handler, main thread
//     auto url = SettingsManager::actualURLforPath("data/data_ru.zip");
//
// The maker's fixed server (where the settings and alerts documents live, and the base
// address until a document names one) is configuration: the shell sets it at start-up
// (setFixedServerURL, the built-in demo server's address), else the environment's
// KELMORA_SERVER, else the loopback address DefaultServerURL.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kSettingsKey = "kSettingsKey";
inline constexpr const char* kIsSettingsReceived = "kIsSettingsReceived";

class SettingsManager : public Foundation::Named<SettingsManager, "SettingsManager"> {
public:
    static constexpr const char* DefaultServerURL = "http://127.0.0.1:8080";
    static constexpr const char* ServerEnvironmentVariable = "KELMORA_SERVER";

    // Runs refreshState.
    SettingsManager();

    static bool isSettingsReceived();
    // Stores the document (values a property list cannot hold, JSON nulls, are left out),
    // then refreshes the hub's settings holder: its data-set switch and the ad settings.
    static void storeSettings(const Foundation::Dictionary& settings);
    // The stored document's "srv" when it is an http or https address with a host;
    // otherwise (no document yet, no "srv", anything else) the fixed server's address.
    static std::string baseServerURL();
    // "%@/%@" of the base address and the path.
    static std::string actualURLforPath(const std::string& path);
    // A picture's address as the catalogue stores it: one with a scheme as it is; a relative one
    // (a path, as the bundle's seed store holds for its posters) on the base address, so that
    // such pictures come from the server the application was given. Nothing for no address.
    static std::optional<Foundation::URL> URLForAddress(std::string_view address);

    // "scheme://host[:port]" without a trailing "/".
    static std::string fixedServerURL();
    // The fixed server's address from now on; false (nothing changes) when it is not an
    // http or https address with a host. Trailing "/" are dropped.
    static bool setFixedServerURL(const std::string& url);
    // Whether the text is an http or https address with a host.
    static bool isServerURL(const std::string& url);

    // shouldUseFakeAppData := "stat_2" of the stored document as a boolean (NO when absent).
    void refreshState();
    // Hands the popup permission and the banner network of the device family to the ad placement.
    void refreshAdsInfo();

    bool shouldUseFakeAppData() const { return m_shouldUseFakeAppData.load(); }
    void setShouldUseFakeAppData(bool use) { m_shouldUseFakeAppData.store(use); }

    // The document's texts (a number answers its text); nothing when absent.
    std::optional<std::string> pexora320BannerId() const;
    std::optional<std::string> pexora468BannerId() const;
    std::optional<std::string> pexora728BannerId() const;
    std::optional<std::string> tambletAppId() const;
    std::optional<std::string> tambletPadBannerUnitId() const;
    std::optional<std::string> tambletPhoneBannerUnitId() const;
    std::optional<std::string> cadrelleIdPad() const;
    std::optional<std::string> cadrelleIdPhone() const;
    std::optional<std::string> fullScreenNetworkName() const;
    bool isFullScreenBannerEnabled() const;
    // Minutes; a text answers its integer value, anything else 0.
    int64_t fullScreenInterval() const;

private:
    static Foundation::Dictionary storedSettings();
    static std::optional<std::string> text(std::string_view key);

    std::atomic<bool> m_shouldUseFakeAppData{false};
};
