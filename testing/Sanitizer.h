// Whether this build runs under AddressSanitizer, whose code runs several times slower and
// keeps freed memory for a while: tests that bound a stall or a memory peak widen their margins
// by it.
#pragma once

#include "platform/foundation/AddressSanitizer.h"

namespace Testing {

inline constexpr bool UnderSanitizer = KELMORA_ADDRESS_SANITIZER != 0;

} // namespace Testing
