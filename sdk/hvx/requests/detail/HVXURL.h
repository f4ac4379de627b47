// A URL maker that takes a missing text: nothing for no text or text that makes no URL.
#pragma once

#include "platform/foundation/URL.h"

#include <optional>
#include <string_view>

class HVXURL {
public:
    HVXURL() = delete;
    static std::optional<Foundation::URL> URLWithString(std::optional<std::string_view> text);
};
