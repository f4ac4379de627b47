// What msgpack-c reads, as a Foundation value: maps keep their order, integers their sign and
// reals their width; raws become strings. The beta-testing service reads what the SDK sends
// with it, and the SDK's tests read back what it writes with it, so both check the bytes
// against an independent decoder of the format rather than against the SDK's own reader.
#pragma once

#include "platform/foundation/Value.h"

#include <msgpack.h>

#include <optional>

namespace Demo::Beta {

// Nothing when a map has a key that is no string or when nesting goes deeper than 64 (so a
// hostile body cannot exhaust the stack).
std::optional<Foundation::Value> valueOf(const msgpack_object& object);

} // namespace Demo::Beta
