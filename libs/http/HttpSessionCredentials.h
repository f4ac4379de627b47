// Credentials as the request library keeps them for the rest of a run. A credential
// dictionary holds the platform's keys (user name, password and, for schemes that need one,
// the account domain); it is shared by reference, because the session stores find and drop
// the entry a request applied by identity, never by equal contents. A session store entry
// ties such a dictionary to where it worked: the URL (server store) or the proxy host and port
// (proxy store), with the authentication object it was applied with, its scheme and realm.
//
// Entries live in memory only and are never written to a log.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace CFNetwork {
class HTTPAuthentication;
}

using HttpCredentials = std::shared_ptr<const Foundation::Dictionary>;

struct HttpSessionCredentials {
    // Absent for credentials kept after a pre-emptive Basic success.
    std::shared_ptr<CFNetwork::HTTPAuthentication> authentication;
    HttpCredentials credentials;
    // Server entries: the request URL.
    std::optional<Foundation::URL> url;
    // Proxy entries: the proxy.
    std::string host;
    int port = 0;
    std::string authenticationScheme;
    std::optional<std::string> authenticationRealm;
};
