#include "platform/foundation/UUID.h"

#include "platform/foundation/String.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace Foundation {

namespace {

void fillRandom(uint8_t* out, size_t length)
{
    while (length > 0) {
        ssize_t n = ::getrandom(out, length, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kernels without getrandom: the library's device-backed generator.
            std::random_device device;
            for (; length > 0; --length)
                *out++ = uint8_t(device());
            return;
        }
        out += n;
        length -= size_t(n);
    }
}

bool isHyphenPosition(size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

UUID UUID::create()
{
    Bytes bytes;
    fillRandom(bytes.data(), bytes.size());
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int hi = Foundation::hexDigitValue(char(text[i]));
        int lo = Foundation::hexDigitValue(char(text[i + 1]));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[byte++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::UUIDString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[m_bytes[i] >> 4];
        out += digits[m_bytes[i] & 0x0F];
    }
    return out;
}

} // namespace Foundation
