// The object operations of the codec: any value as JSON text, compact, through a writer of its
// own per call (any thread may call them). A failure logs one line with the whole error trace
// ("-JSONRepresentation failed. Error trace is: (...)") and answers nothing.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace NSObject_CdJSON {

// A dictionary or an array.
std::optional<std::string> JSONRepresentation(const Foundation::Value& value);
// Any writable value.
std::optional<std::string> JSONFragment(const Foundation::Value& value);

} // namespace NSObject_CdJSON
