// The string operations of the codec, as every caller reads JSON text: the application core
// reads each of its documents (settings, alerts, catalogue, details, seed data) with
// JSONValue. Each call builds a parser of its own, so any thread may call them. A failure
// logs one line with the whole error trace ("-JSONValue failed. Error trace is: (...)") and
// answers nothing (the null value from JSONValue).
//
//     Foundation::Value settings = NSString_CdJSON::JSONValue(data);
//
// A long list can be read an element at a time instead of being held whole:
//
//     bool isList = NSString_CdJSON::JSONValue(data, [&](Foundation::Value&& item) { ... }).isArray();
#pragma once

#include "sdk/cadrelle/CdJsonParser.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

namespace NSString_CdJSON {

// A dictionary or an array.
Foundation::Value JSONValue(std::string_view text);
Foundation::Value JSONValue(const Foundation::Data& data);
// JSONValue, but the elements of an outermost array go to `each` one by one as they are read
// (CdJsonParser::objectWithString with a sink): an array answers empty.
Foundation::Value JSONValue(const Foundation::Data& data, const CdJsonParser::ElementSink& each);
// Any JSON value.
std::optional<Foundation::Value> JSONFragmentValue(std::string_view text);

} // namespace NSString_CdJSON
