// The platform's JSON serialisation ("NSJSONSerialization"): turns a value of arrays,
// dictionaries, texts, numbers, booleans and null into JSON bytes (compact, or pretty-printed
// with the writing option PrettyPrinted) and reads JSON bytes back into a value. Dictionaries
// keep their insertion order both ways; decimals are written with their own digits. Documents
// nested deeper than 512 levels are refused. Code that may
// run where the class is missing (an SDK built for older systems) looks it up by name in the
// run time's registry first; the registry knows it once the foundation classes are registered
// (Runtime::registerFoundationClasses), and a test unregisters it to see the missing case.
//
//     Foundation::ErrorPtr error;
//     auto bytes = Foundation::JSONSerialization::dataWithJSONObject(document, 0, &error);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>

namespace Foundation {

class JSONSerialization : public Named<JSONSerialization, "NSJSONSerialization"> {
public:
    // Writing options.
    static constexpr unsigned PrettyPrinted = 1;
    // Reading options: containers and leaves are values here, so only fragments matter.
    static constexpr unsigned MutableContainers = 1;
    static constexpr unsigned MutableLeaves = 2;
    static constexpr unsigned AllowFragments = 4;
    // Every number read becomes a decimal made from its own digits (integers too), so no
    // digit is lost to binary floating point; a number a decimal cannot hold fails the read.
    static constexpr unsigned DecimalNumbers = 8;

    // A top-level array or dictionary whose leaves are texts, finite numbers, booleans and
    // nulls, with text keys.
    static bool isValidJSONObject(const Value& object);
    // The JSON bytes, or nothing with an error (NSCocoaErrorDomain, 3840) for an object that
    // is not valid JSON.
    static std::optional<Data> dataWithJSONObject(const Value& object, unsigned options, ErrorPtr* error);
    // The value, or nothing with an error (NSCocoaErrorDomain, 3840) for bytes that are not
    // JSON, nested too deeply, or not an array or object without AllowFragments.
    static std::optional<Value> JSONObjectWithData(const Data& data, unsigned options, ErrorPtr* error);
};

} // namespace Foundation
