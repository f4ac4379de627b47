// A 128-bit universally unique identifier: random (version 4) ones for boundaries, file
// names and transfer identifiers, and parsed ones read back from storage. Its text is the
// platform's: 36 characters, upper-case hex in 8-4-4-4-12 groups.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // A new random version-4 identifier.
    static UUID create();
    // The identifier a 36-character text names (either case); nothing for anything else.
    static std::optional<UUID> fromString(std::string_view text);
    explicit UUID(const Bytes& bytes) : m_bytes(bytes) {}

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string UUIDString() const;
    const Bytes& bytes() const { return m_bytes; }

    auto operator<=>(const UUID&) const = default;

private:
    Bytes m_bytes;
};

} // namespace Foundation
