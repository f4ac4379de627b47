// HTTP Basic authentication for a test server: the 401 (or, for a proxy, 407) challenge and
// the check of the client's credentials. protect() wraps a handler so that only requests with
// the right user and password reach it.
#pragma once

#include "testing/HttpServer.h"

#include <string>

namespace Testing {

class BasicAuth {
public:
    BasicAuth(std::string realm, std::string user, std::string password, bool proxy = false);

    void challenge(HttpResponse& response) const;
    bool verify(const HttpRequest& request) const;
    HttpServer::Handler protect(HttpServer::Handler inner) const;

    // "Basic <base64(user:password)>", the field value a client sends.
    static std::string credentials(const std::string& user, const std::string& password);

private:
    std::string m_realm;
    std::string m_user;
    std::string m_password;
    bool m_proxy;
};

} // namespace Testing
