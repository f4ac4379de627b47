// HTTP header field names are compared without regard to ASCII case (RFC 9110): helpers the
// URL-loading classes share for their field tables.
#pragma once

#include <string>
#include <string_view>

namespace Foundation::HeaderFieldNames {

inline char lowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline bool equal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerASCII(a[i]) != lowerASCII(b[i]))
            return false;
    return true;
}

inline std::string lowercased(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerASCII(c);
    return out;
}

} // namespace Foundation::HeaderFieldNames
