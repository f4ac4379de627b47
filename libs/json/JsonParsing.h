// JSONValue: how the application reads every JSON document it is given. A whole UTF-8
// document in, its value tree out (an array or a dictionary); on failure the console line
// "-JSONValue failed. Error is: <reason>" is written and the null value answered, so a
// caller tests the result's type and treats null as a failed document.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <string_view>

Foundation::Value JSONValue(std::string_view text);
Foundation::Value JSONValue(const Foundation::Data& data);
