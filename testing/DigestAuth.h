// HTTP Digest authentication (MD5, qop "auth") for a test server: issues challenges with a
// fresh nonce and an opaque value, and verifies a client's answer — user, realm, nonce issued
// here, opaque, uri equal to the request target, nc counting up per nonce, cnonce, and the
// response hash. Copies share their state, so protect() can be handed to several routes.
#pragma once

#include "testing/HttpServer.h"

#include <memory>
#include <string>
#include <string_view>

namespace Testing {

class DigestAuth {
public:
    enum class Result { Valid, Missing, Invalid, Stale };

    DigestAuth(std::string realm, std::string user, std::string password, bool proxy = false);

    // 401 (407 for a proxy) with a Digest challenge carrying a new nonce.
    void challenge(HttpResponse& response, bool stale = false) const;
    Result check(const HttpRequest& request) const;
    bool verify(const HttpRequest& request) const { return check(request) == Result::Valid; }
    // Challenges requests without valid credentials (stale=true when only the nonce was old).
    HttpServer::Handler protect(HttpServer::Handler inner) const;
    // Forgets every nonce issued so far: the next answer using one is stale.
    void expireNonces();
    // Why the last check did not pass, for test failure messages.
    std::string lastFailure() const;

    static std::string md5Hex(std::string_view text);
    // The "response" value a correct client computes for qop=auth.
    static std::string expectedResponse(const std::string& user, const std::string& realm,
                                        const std::string& password, const std::string& method,
                                        const std::string& uri, const std::string& nonce,
                                        const std::string& nc, const std::string& cnonce);

private:
    struct State;

    std::string m_realm;
    std::string m_user;
    std::string m_password;
    bool m_proxy;
    std::shared_ptr<State> m_state;
};

} // namespace Testing
