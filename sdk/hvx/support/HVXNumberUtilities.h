// Two small conversions of the ad SDK: a float as its shortest "%f" text without trailing
// zeros (2, 1.5, 0.333333), and the lower-case hex MD5 of a text's UTF-8 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class HVXNumberUtilities {
public:
    HVXNumberUtilities() = delete;
    static std::optional<std::string> stringWithFloat(float value);
    static std::string md5OfString(std::string_view text);
};

// The supported-orientation code of a text: "any" 1, "portrait" 2, "landscape" 3 (exact
// comparison); anything else, the empty text and no text 0 (no orientation given).
int32_t HVXSupportedOrientationsFromString(const std::optional<std::string>& text);
