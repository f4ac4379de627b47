// A typed read of the general toolbox (the category Velk of dictionaries). Nothing in the
// application calls it.
//
//     std::optional<std::string> title = NSDictionaryVelk::stringForKey(item, "title");
#pragma once

#include "platform/foundation/Dictionary.h"

#include <optional>
#include <string>
#include <string_view>

class NSDictionaryVelk {
public:
    // The value under the key when it is a string; nothing for any other kind or no value.
    static std::optional<std::string> stringForKey(const Foundation::Dictionary& dictionary,
                                                   std::string_view key);
};
