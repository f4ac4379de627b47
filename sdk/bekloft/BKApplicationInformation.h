// What the service learns about the tested application: the bundle information map (identifier,
// name, version, token, build UUID, distribution method) that travels in the handshake and at the
// head of every queue file, and the distribution method itself, which decides whether the
// in-app update offer and the device identifier are allowed. Class methods only; every answer is
// computed once per process and kept. The map is built on first use and patched on the SDK
// queue when the application token changes.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class BKApplicationInformation {
public:
    static Foundation::Dictionary bundleInformation();
    static void setApplicationToken(const std::string& token);
    // The main program's build UUID (its GNU build id cut to 16 bytes), upper case with hyphens.
    static std::optional<std::string> bundleUUID();
    // "1.2 (345)", the build alone, or "unknown_version".
    static std::string getApplicationVersion();
    // Nothing here is ever encrypted.
    static bool hasEncryptionSet(const char** unused = nullptr);
    // "ad_hoc", "enterprise", "unknown", "encrypted", or nothing.
    static std::optional<std::string> getDistributionMethod(const char** unused = nullptr);
    static bool allowInAppUpdate();
    static bool allowDeviceIdentifier();

    // Tests: forget every kept answer, as a new process would.
    static void resetForTesting();

    BKApplicationInformation() = delete;
};

class BKCompatibility {
public:
    static bool allowedToRun_5_0();
    static bool allowedToRun_6_0();
    static bool isIdiomIPhone();
    static bool isIdiomIPad();
    static void resetForTesting();

    BKCompatibility() = delete;
};

class BKCrypto {
public:
    // 40 lower-case hex digits of the text's UTF-8 bytes up to its first NUL; nothing counts as "".
    static std::string sha1(const std::optional<std::string>& text);

    BKCrypto() = delete;
};
