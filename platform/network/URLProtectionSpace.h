// Where a credential applies: a server (host, port, protocol "http"/"https") or a proxy
// (host, port, proxy type), with the realm the challenge named and the authentication
// method. Two spaces are the same when all of these are (host and protocol ignoring case);
// the credential storage keys its credentials by space. A small value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Foundation {

inline constexpr const char* URLProtectionSpaceHTTP = "http";
inline constexpr const char* URLProtectionSpaceHTTPS = "https";
inline constexpr const char* URLProtectionSpaceFTP = "ftp";
inline constexpr const char* URLProtectionSpaceHTTPProxy = "http";
inline constexpr const char* URLProtectionSpaceHTTPSProxy = "https";
inline constexpr const char* URLProtectionSpaceFTPProxy = "ftp";
inline constexpr const char* URLProtectionSpaceSOCKSProxy = "SOCKS";

inline constexpr const char* URLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";
inline constexpr const char* URLAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
inline constexpr const char* URLAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
inline constexpr const char* URLAuthenticationMethodHTMLForm = "NSURLAuthenticationMethodHTMLForm";
inline constexpr const char* URLAuthenticationMethodNTLM = "NSURLAuthenticationMethodNTLM";
inline constexpr const char* URLAuthenticationMethodNegotiate = "NSURLAuthenticationMethodNegotiate";

class URLProtectionSpace {
public:
    // A server's space; no method means the default one.
    static URLProtectionSpace server(std::string host, int port, std::string protocol,
                                     std::optional<std::string> realm,
                                     std::string authenticationMethod = URLAuthenticationMethodDefault);
    // A proxy's space; the type is one of the proxy constants above.
    static URLProtectionSpace proxy(std::string host, int port, std::string proxyType,
                                    std::optional<std::string> realm,
                                    std::string authenticationMethod = URLAuthenticationMethodDefault);

    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    // The protocol of a server space; nothing for a proxy.
    std::optional<std::string> protocol() const;
    // The proxy type of a proxy space; nothing for a server.
    std::optional<std::string> proxyType() const;
    const std::optional<std::string>& realm() const { return m_realm; }
    const std::string& authenticationMethod() const { return m_method; }
    bool isProxy() const { return m_isProxy; }
    // Whether the password travels protected: over TLS, or by a method that never sends it.
    bool receivesCredentialSecurely() const;

    bool operator==(const URLProtectionSpace& other) const;
    size_t hash() const;

private:
    URLProtectionSpace() = default;

    std::string m_host;
    int m_port = 0;
    std::string m_protocol;
    std::optional<std::string> m_realm;
    std::string m_method;
    bool m_isProxy = false;
};

} // namespace Foundation

template <> struct std::hash<Foundation::URLProtectionSpace> {
    size_t operator()(const Foundation::URLProtectionSpace& space) const noexcept { return space.hash(); }
};
