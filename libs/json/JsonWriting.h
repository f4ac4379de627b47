// JSONRepresentation: any dictionary or array (or JsonProxy object) as compact JSON text;
// on failure the console line "-JSONRepresentation failed. Error is: <reason>" is written and
// nothing answered.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

std::optional<std::string> JSONRepresentation(const Foundation::Value& value);
