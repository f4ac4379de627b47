#include "sdk/hvx/support/HVXNumberUtilities.h"

#include "platform/foundation/Format.h"
#include "platform/system/Crypto.h"

std::optional<std::string> HVXNumberUtilities::stringWithFloat(float value)
{
    std::string text = Foundation::format("%f", double(value));
    if (text.empty())
        return std::nullopt;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string HVXNumberUtilities::md5OfString(std::string_view text)
{
    return System::Crypto::md5Hex(text);
}

int32_t HVXSupportedOrientationsFromString(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    if (*text == "any")
        return 1;
    if (*text == "portrait")
        return 2;
    if (*text == "landscape")
        return 3;
    return 0;
}
