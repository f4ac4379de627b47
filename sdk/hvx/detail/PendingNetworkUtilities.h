// Stand-ins for two network utilities of the SDK until their own class lands: the SDK's
// User-Agent text (the one learned from its web views; "" until then) and a query key added to a
// URL.
#pragma once

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"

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
