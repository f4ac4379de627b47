// Device identifiers derived from the Wi-Fi interface's hardware address ("en0"), as the
// device itself gives them. Nothing in the application asks for them; they stay for code that
// needs an identifier that survives reinstalls.
//
//     std::optional<std::string> id = HardwareIdentifier::uniqueGlobalDeviceIdentifier();
#pragma once

#include <optional>
#include <string>

class HardwareIdentifier {
public:
    // "02:4B:4C:4D:00:01": six upper-case hexadecimal groups; nothing (with a console line) when
    // the interface or its address cannot be had.
    static std::optional<std::string> macaddress();
    // The MD5 text of the hardware address followed by the main bundle's identifier; a missing
    // address is written as the platform writes a nil object ("(null)").
    static std::optional<std::string> uniqueDeviceIdentifier();
    // The MD5 text of the hardware address; nothing without one.
    static std::optional<std::string> uniqueGlobalDeviceIdentifier();
};
