// NTLM authentication for a test server (or, made with the proxy flag, a forward proxy).
// A request without an answer gets a bare challenge (offered as "Negotiate" and "NTLM", as
// such servers do); a negotiate message (type 1) gets a challenge message (type 2) with a
// fresh server challenge and target information; an authenticate message (type 3) is checked
// by recomputing its NTLMv2 and LMv2 responses from the known password. A challenge belongs
// to the connection it was issued on, as with real servers: an answer that arrives on another
// connection is refused. Copies share their state, so protect() can be handed to several
// routes.
#pragma once

#include "testing/HttpServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

class NtlmAuth {
public:
    NtlmAuth(std::string domain, std::string user, std::string password, bool proxy = false);

    HttpServer::Handler protect(HttpServer::Handler inner) const;

    // Why the last authenticate message was refused, for test failure messages.
    std::string lastFailure() const;
    // The connections on which a handshake succeeded, in order.
    std::vector<uint64_t> authenticatedConnections() const;

private:
    struct State;
    enum class Outcome { Challenge, Continue, Accept };

    Outcome check(const HttpRequest& request, HttpResponse& response) const;
    bool verifyAnswer(const std::string& answer, const std::string& serverChallenge) const;
    void challenge(HttpResponse& response, const std::string& message) const;

    std::string m_domain;
    std::string m_user;
    std::string m_password;
    bool m_proxy;
    std::shared_ptr<State> m_state;
};

} // namespace Testing
