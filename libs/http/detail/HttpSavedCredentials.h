// The credentials HttpRequest keeps beyond the run: the default credential of a server's or a
// proxy's protection space in the platform's credential storage (saved permanently). A server's
// space is its host, port, protocol and realm; a proxy's is an HTTP proxy's host, port and realm.
// HttpRequest's saved-credential class operations forward here.
#pragma once

#include "platform/network/URLCredential.h"

#include <optional>
#include <string>

class HttpSavedCredentials {
public:
    static void saveForHost(const Foundation::URLCredential& credential, const std::string& host, int port,
                            const std::string& protocol, const std::optional<std::string>& realm);
    static void saveForProxy(const Foundation::URLCredential& credential, const std::string& host, int port,
                             const std::optional<std::string>& realm);
    static std::optional<Foundation::URLCredential> savedForHost(const std::string& host, int port,
                                                                 const std::string& protocol,
                                                                 const std::optional<std::string>& realm);
    static std::optional<Foundation::URLCredential> savedForProxy(const std::string& host, int port,
                                                                  const std::optional<std::string>& realm);
    static void removeForHost(const std::string& host, int port, const std::string& protocol,
                              const std::optional<std::string>& realm);
    static void removeForProxy(const std::string& host, int port, const std::optional<std::string>& realm);
};
