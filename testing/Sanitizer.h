// Whether this build runs under AddressSanitizer, whose code runs several times slower and
// keeps freed memory for a while: tests that bound a stall or a memory peak widen their margins
// by it.
#pragma once

namespace Testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UnderSanitizer = true;
#else
inline constexpr bool UnderSanitizer = false;
#endif
#else
inline constexpr bool UnderSanitizer = false;
#endif

} // namespace Testing
