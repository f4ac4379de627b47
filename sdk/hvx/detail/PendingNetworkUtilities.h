// Stand-ins for two network utilities of the SDK until their own class lands: the SDK's
// User-Agent text (the one learned from its web views; "" until then) and a query key added to a
// URL.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include <string>

namespace HVXPending {

inline std::string userAgentString()
{
    return {};
}

inline Foundation::URL appendQueryKey(const std::string& key, const std::string& value,
                                      const Foundation::URL& url)
{
    std::string text = url.absoluteString();
    text += (url.query() ? "&" : "?") + Foundation::percentEscape(key, "-._~") + "=" +
            Foundation::percentEscape(value, "-._~");
    return Foundation::URL::fromString(text).value_or(url);
}

} // namespace HVXPending

namespace HVXPending {

// The second part of the first "key=value" piece of the query (no unescaping).
inline std::optional<std::string> parameterValueForKey(const std::string& key, const Foundation::URL& url)
{
    for (const std::string& piece : Foundation::componentsSeparatedByString(url.query().value_or(""), "&")) {
        std::vector<std::string> parts = Foundation::componentsSeparatedByString(piece, "=");
        if (parts.size() >= 2 && parts[0] == key)
            return parts[1];
    }
    return std::nullopt;
}

// The URLs of a header value separated by white space; nothing when none.
inline std::optional<std::vector<Foundation::URL>>
createArrayOfURLsfromHeader(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::vector<Foundation::URL> urls;
    for (const std::string& piece : Foundation::componentsSeparatedByCharacters(*text, " \t\r\n"))
        if (auto url = Foundation::URL::fromString(piece); url && !url->absoluteString().empty())
            urls.push_back(*url);
    if (urls.empty())
        return std::nullopt;
    return urls;
}

// When a response may be kept until: "no-store" and "Pragma: no-cache" never; "max-age=N" from now.
inline std::optional<Foundation::Date> expirationDateFromHeaders(const Foundation::Dictionary& headers)
{
    if (headers["Pragma"].stringValue() == "no-cache")
        return std::nullopt;
    std::string control = headers["Cache-Control"].stringValue();
    if (control.find("no-store") != std::string::npos)
        return std::nullopt;
    size_t age = control.find("max-age=");
    if (age == std::string::npos)
        return std::nullopt;
    long seconds = std::strtol(control.c_str() + age + 8, nullptr, 10);
    if (seconds < 1)
        return std::nullopt;
    return Foundation::Date(Foundation::Date::now().timeIntervalSince1970() + double(seconds));
}

} // namespace HVXPending
