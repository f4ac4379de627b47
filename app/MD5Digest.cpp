#include "app/MD5Digest.h"

#include "platform/system/Crypto.h"

std::optional<std::string> MD5Digest::stringFromMD5(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    return System::Crypto::md5Hex(text.substr(0, text.find('\0')));
}
