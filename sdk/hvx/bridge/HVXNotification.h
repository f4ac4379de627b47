// One message a page sends the SDK: the page asks its web view to load a "gmsg" URL,
//     gmsg://<any host>/<name>?<key>=<value>&<key>=<value>...
// and the SDK reads it into a name and a parameter dictionary (text to text) with the web
// view's bridge reader (UIKit::WebViewBridge) in the gmsg form (bridgeForm). The scheme is
// compared without regard to case, the host is not read, the name is the decoded path after
// its first character. Parameters split at "&" or ";" (runs count as one); a piece that does
// not split at "=" into exactly two parts, or whose key or value has an undecodable escape, is
// skipped; "+" stays "+"; keys keep their case; a later key wins. A URL past the bridge's
// bounds (its length, its number of parameters) is no message.
//
//     if (auto message = HVXNotification::notificationFromURL(url))
//         use(message->name(), message->parameters());
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/webview/WebViewBridge.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class HVXNotification : public Foundation::Named<HVXNotification, "HVXNotification"> {
public:
    // How gmsg URLs are written; every web view delegate of the SDK makes its bridge with it.
    static const UIKit::WebViewBridge::Form& bridgeForm();
    // Whether the URL is of the "gmsg" scheme (any case).
    static bool isNotificationURL(const std::optional<Foundation::URL>& url);
    // The message, or null for a URL that is no gmsg URL, has an empty path or is past the
    // bridge's bounds.
    static std::shared_ptr<HVXNotification> notificationFromURL(const std::optional<Foundation::URL>& url);
    // The parameters of a query written as above (none past the bridge's bounds).
    static Foundation::Dictionary parametersFromQuery(std::string_view query);

    HVXNotification(std::string name, Foundation::Dictionary parameters);

    const std::string& name() const { return m_name; }
    const Foundation::Dictionary& parameters() const { return m_parameters; }
    // "HVXNotification<0x...>: name:NAME parameters:{...}"
    std::string description() const override;

private:
    std::string m_name;
    Foundation::Dictionary m_parameters;
};
