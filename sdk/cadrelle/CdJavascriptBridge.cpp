#include "sdk/cadrelle/CdJavascriptBridge.h"

#include <array>
#include <string_view>

bool CdJavascriptBridge::processURL(const Foundation::URL& url, UIKit::WebView& webView)
{
    static constexpr std::array<std::string_view, 4> prefixes = {"ormma://", "ormma-x://", "mraid://",
                                                                 "mraid-x://"};
    const std::string& text = url.absoluteString();
    for (std::string_view prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}
