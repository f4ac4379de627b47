#include "platform/system/DeviceProfile.h"

#include "platform/foundation/Locale.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace System {

namespace {

std::mutex s_profileMutex;
std::optional<DeviceProfile> s_current;

} // namespace

double DeviceProfile::foundationVersionNumber() const
{
    // The platform's published numbers, one row per release (major, minor).
    struct Release {
        int major, minor;
        double number;
    };
    static constexpr Release s_releases[] = {
        {4, 0, 751.32},  {4, 1, 751.37}, {4, 2, 751.49},  {4, 3, 751.49},  {5, 0, 881.00},
        {5, 1, 890.10},  {6, 0, 992.00}, {6, 1, 993.00},  {7, 0, 1047.20}, {7, 1, 1047.25},
        {8, 0, 1140.11}, {8, 1, 1141.1}, {8, 2, 1142.14}, {8, 3, 1144.17}, {8, 4, 1144.17},
    };
    int major = 0, minor = 0;
    std::sscanf(systemVersion.c_str(), "%d.%d", &major, &minor);
    double number = 0;
    for (const Release& release : s_releases)
        if (std::pair(release.major, release.minor) <= std::pair(major, minor))
            number = release.number;
    return number;
}

DeviceProfile DeviceProfile::tablet()
{
    DeviceProfile profile;
    profile.idiom = Idiom::Pad;
    profile.machine = "iPad2,1";
    profile.hardwareModel = "K93AP";
    profile.model = "iPad";
    profile.localizedModel = "iPad";
    profile.name = "iPad";
    profile.screenWidth = 768;
    profile.screenHeight = 1024;
    profile.scale = 1;
    // Locally administered addresses: they can never clash with a real vendor's.
    profile.hardwareAddress = {0x02, 0x4B, 0x4C, 0x4D, 0x00, 0x01};
    profile.processorCount = 2;
    profile.memorySize = 512ull * 1024 * 1024;
    profile.cpuFrequency = 1000000000;
    profile.busFrequency = 250000000;
    profile.identifierForVendor = "6F1C2A4E-8B3D-4E57-9A10-2C4B6D8E0F11";
    return profile;
}

DeviceProfile DeviceProfile::phone()
{
    DeviceProfile profile;
    profile.idiom = Idiom::Phone;
    profile.machine = "iPhone4,1";
    profile.hardwareModel = "N94AP";
    profile.model = "iPhone";
    profile.localizedModel = "iPhone";
    profile.name = "iPhone";
    profile.screenWidth = 320;
    profile.screenHeight = 480;
    profile.scale = 2;
    profile.hardwareAddress = {0x02, 0x4B, 0x4C, 0x4D, 0x00, 0x02};
    profile.carrierName = "Билайн";
    profile.processorCount = 2;
    profile.memorySize = 512ull * 1024 * 1024;
    profile.cpuFrequency = 800000000;
    profile.busFrequency = 200000000;
    profile.identifierForVendor = "3A7E5C9B-1D2F-4B68-8C04-7E9F1A3B5D22";
    return profile;
}

DeviceProfile DeviceProfile::tallPhone()
{
    DeviceProfile profile = phone();
    profile.machine = "iPhone5,2";
    profile.hardwareModel = "N42AP";
    profile.screenHeight = 568;
    profile.hardwareAddress = {0x02, 0x4B, 0x4C, 0x4D, 0x00, 0x03};
    profile.memorySize = 1024ull * 1024 * 1024;
    profile.cpuFrequency = 1300000000;
    profile.busFrequency = 250000000;
    profile.identifierForVendor = "8D2B4F6A-3C1E-4A97-B5D8-1F3E5A7C9B33";
    return profile;
}

DeviceProfile DeviceProfile::current()
{
    std::lock_guard lock(s_profileMutex);
    return s_current ? *s_current : tablet();
}

void DeviceProfile::setCurrent(DeviceProfile profile)
{
    Foundation::Locale::setCurrentLocaleIdentifier(profile.localeIdentifier);
    Foundation::Locale::setPreferredLanguages(profile.preferredLanguages);
    std::lock_guard lock(s_profileMutex);
    s_current = std::move(profile);
}

} // namespace System
