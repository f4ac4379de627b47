// The keychain (Security): secret items kept for the application outside its user defaults,
// looked up by name (a generic password's service). Items persist across launches in one
// property-list file under the app home's Library ("Keychains/items.plist"), written
// atomically and readable by the owner only. Like the other stand-ins it records what was
// asked, can be told to fail every call with a status, and can be made absent, when every call
// answers errSecNotAvailable.
//
//     Security::Keychain::setItem("Credentials", data);   // errSecSuccess
//     auto item = Security::Keychain::item("Credentials"); // the data, or nothing
//
// Thread-safe.
#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Security {

using OSStatus = int32_t;
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecNotAvailable = -25291;
inline constexpr OSStatus errSecIO = -36;

class Keychain {
public:
    Keychain() = delete;

    // The item's data, or nothing (no such item, absent, told to fail, unreadable file).
    static std::optional<Foundation::Data> item(const std::string& name);
    // Adds or replaces the item.
    static OSStatus setItem(const std::string& name, const Foundation::Data& data);
    // errSecItemNotFound when there was none.
    static OSStatus deleteItem(const std::string& name);

    // Testing: every later call answers this status (nothing: back to normal).
    static void setFailure(std::optional<OSStatus> status);
    static void setAbsent(bool absent);
    // Testing: "item NAME", "set NAME", "delete NAME" in the order asked.
    static std::vector<std::string> requests();
    // Where the items are kept.
    static std::string filePath();
};

} // namespace Security
