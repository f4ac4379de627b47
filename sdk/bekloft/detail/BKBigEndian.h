// Big-endian stores and loads of the integer widths MessagePack uses. Plain loops over the
// caller's bytes, so crash-time code may use them too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace BKDetail {

template <class T> inline void storeBigEndian(uint8_t* out, T value)
{
    using U = std::make_unsigned_t<T>;
    U bits = U(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = uint8_t(bits >> (8 * (sizeof(T) - 1 - i)));
}

template <class U> inline U loadBigEndian(const uint8_t* in)
{
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        value = U((value << 8) | in[i]);
    return value;
}

} // namespace BKDetail
