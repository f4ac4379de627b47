#include "platform/network/URLProtectionSpace.h"

#include "platform/foundation/String.h"

#include <functional>

namespace Foundation {

URLProtectionSpace URLProtectionSpace::server(std::string host, int port, std::string protocol,
                                              std::optional<std::string> realm,
                                              std::string authenticationMethod)
{
    URLProtectionSpace space;
    space.m_host = asciiLowercase(host);
    space.m_port = port;
    space.m_protocol = asciiLowercase(protocol);
    space.m_realm = std::move(realm);
    space.m_method = std::move(authenticationMethod);
    return space;
}

URLProtectionSpace URLProtectionSpace::proxy(std::string host, int port, std::string proxyType,
                                             std::optional<std::string> realm,
                                             std::string authenticationMethod)
{
    URLProtectionSpace space = server(std::move(host), port, std::move(proxyType), std::move(realm),
                                      std::move(authenticationMethod));
    space.m_isProxy = true;
    return space;
}

std::optional<std::string> URLProtectionSpace::protocol() const
{
    if (m_isProxy)
        return std::nullopt;
    return m_protocol;
}

std::optional<std::string> URLProtectionSpace::proxyType() const
{
    if (!m_isProxy)
        return std::nullopt;
    // Proxy types are compared without case, but SOCKS is spelt as the platform spells it.
    return m_protocol == "socks" ? std::string(URLProtectionSpaceSOCKSProxy) : m_protocol;
}

bool URLProtectionSpace::receivesCredentialSecurely() const
{
    if (m_protocol == "https")
        return true;
    return m_method == URLAuthenticationMethodHTTPDigest || m_method == URLAuthenticationMethodNTLM ||
           m_method == URLAuthenticationMethodNegotiate;
}

bool URLProtectionSpace::operator==(const URLProtectionSpace& other) const
{
    return m_isProxy == other.m_isProxy && m_host == other.m_host && m_port == other.m_port &&
           m_protocol == other.m_protocol && m_realm == other.m_realm && m_method == other.m_method;
}

size_t URLProtectionSpace::hash() const
{
    size_t h = std::hash<std::string>()(m_host);
    h = h * 31 + std::hash<int>()(m_port);
    h = h * 31 + std::hash<std::string>()(m_protocol);
    h = h * 31 + std::hash<std::string>()(m_realm.value_or(""));
    h = h * 31 + std::hash<std::string>()(m_method);
    return h * 2 + (m_isProxy ? 1 : 0);
}

} // namespace Foundation
