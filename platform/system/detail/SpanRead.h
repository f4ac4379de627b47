// The span read of AsyncSafe.h over any reader of whole ranges, so that its answer can be checked
// against both ways a kernel may treat a range that runs into an unreadable page: copying up to
// that page, or refusing the whole range. Async-signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace System::detail {

// Copies the range, or as much of it as it can: the bytes copied, or -1 (errno set) when it
// copied none.
using WholeRangeReader = long (*)(uintptr_t address, void* destination, size_t length);

// The bytes from `address` on that `read` can copy, up to the first page it cannot read.
size_t readSpan(WholeRangeReader read, uintptr_t address, void* destination, size_t length);

} // namespace System::detail
