#include "app/HardwareIdentifier.h"

#include "app/MD5Digest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/system/Sysctl.h"

#include <array>

std::optional<std::string> HardwareIdentifier::macaddress()
{
    // The device answers for its interfaces; one without "en0" fails at the first step.
    std::optional<std::array<uint8_t, 6>> address = System::hardwareAddress("en0");
    if (!address) {
        Foundation::log("Error: if_nametoindex error");
        return std::nullopt;
    }
    const auto& a = *address;
    return Foundation::format("%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
}

std::optional<std::string> HardwareIdentifier::uniqueDeviceIdentifier()
{
    std::optional<std::string> address = macaddress();
    Foundation::Value addressValue = address ? Foundation::Value(*address) : Foundation::Value();
    return MD5Digest::stringFromMD5(
        Foundation::format("%@%@", addressValue, Foundation::Bundle::mainBundle()->bundleIdentifier()));
}

std::optional<std::string> HardwareIdentifier::uniqueGlobalDeviceIdentifier()
{
    std::optional<std::string> address = macaddress();
    return address ? MD5Digest::stringFromMD5(*address) : std::nullopt;
}
