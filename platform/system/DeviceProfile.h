// The device the application believes it runs on: what the phone's frameworks would report
// about the hardware (model codes, processors, memory, network hardware address, carrier),
// the system (name, version, build), the screen and the user's language. Everything that
// asks the device — the interface idiom, the kernel's "hw.machine", the "en0" address, the
// vendor identifier — answers from the current profile, so one switch at launch
// (`--device iphone`) turns the whole process into a phone. Two presets match the devices
// the application was built for; tests may set their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace System {

enum class Idiom : int { Phone = 0, Pad = 1 };

struct DeviceProfile {
    Idiom idiom = Idiom::Pad;
    std::string machine;       // "hw.machine": "iPad2,1"
    std::string hardwareModel; // "hw.model": the board, "K93AP"
    std::string model;         // the device's model text: "iPad"
    std::string localizedModel;
    std::string name; // the name the user gave the device
    std::string systemName = "iPhone OS";
    std::string systemVersion = "6.1";
    std::string osBuild = "10B141";       // "kern.osversion"
    std::string kernelRelease = "13.0.0"; // "kern.osrelease"
    double screenWidth = 768;             // points, portrait
    double screenHeight = 1024;
    double scale = 1;
    int orientation = 1; // how the device is held at launch: 1 portrait, 2 upside down, 3 and 4 landscape
    std::string localeIdentifier = "ru_RU";
    std::vector<std::string> preferredLanguages{"ru", "en"};
    std::array<uint8_t, 6> hardwareAddress{}; // of "en0"
    std::optional<std::string> carrierName;   // nothing on a device without cellular hardware
    int processorCount = 2;
    uint64_t memorySize = 0;         // bytes
    uint64_t cpuFrequency = 0;       // hertz
    uint64_t busFrequency = 0;       // hertz
    int cpuType = 12;                // ARM
    int cpuSubtype = 9;              // ARMv7
    std::string identifierForVendor; // a UUID text, stable for the profile
    // Background tasks are offered (every device the application supports has them; a test
    // turns them off to see the code paths of older hardware).
    bool multitaskingSupported = true;
    // The advertising identifier the device's ad-support framework would answer; without one
    // that framework is absent (AdSupport::IdentifierManager, looked up by name).
    std::optional<std::string> advertisingIdentifier;

    bool isPad() const { return idiom == Idiom::Pad; }
    // NSFoundationVersionNumber as the profile's system has it: the platform's number for the
    // newest release at or below systemVersion ("6.1" gives 993.00, "7.0" 1047.20), which code
    // compares to tell system generations apart; 0 below the oldest release known.
    double foundationVersionNumber() const;

    // iPad 2 (Wi-Fi): "iPad2,1", 768x1024 points at scale 1, no carrier.
    static DeviceProfile tablet();
    // iPhone 4S: "iPhone4,1", 320x480 points at scale 2, carrier "Билайн".
    static DeviceProfile phone();
    // iPhone 5: "iPhone5,2", the taller phone screen of 320x568 points at scale 2.
    static DeviceProfile tallPhone();

    // The tablet until a profile is set.
    static DeviceProfile current();
    // Also makes the profile's locale and languages the user's (Foundation::Locale).
    static void setCurrent(DeviceProfile profile);
};

} // namespace System
