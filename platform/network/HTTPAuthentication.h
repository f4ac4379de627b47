// The answer to an HTTP challenge, as the platform's authentication objects give it: made
// from a 401 (server) or 407 (proxy) response, it picks the scheme it will use from the
// "WWW-Authenticate" or "Proxy-Authenticate" challenges (NTLM, then Digest, then Basic;
// Negotiate is not supported here, so a response offering only that gives an object that
// is not valid), tells what the scheme needs, and applies a user name and password to a
// request message as its "Authorization" (or "Proxy-Authorization") field.
//
// Digest follows RFC 2617 (MD5 and MD5-sess; qop "auth" with a nonce count that grows with
// every application of the same object and a fresh random client nonce; without qop, the
// RFC 2069 form). The object stays tied to the requests it authorised: when a request it
// was applied to is answered by the same challenge again, the credentials were wrong and
// the object becomes invalid with BadPassword in the HTTP stream-error domain; a Digest
// challenge marked stale only renews the nonce. The read stream reports every response
// through responseReceived so that this happens.
//
// NTLM takes two rounds on one connection: applied without a server challenge the object
// sends the negotiate message; the 401 that answers it carries the challenge, which the
// next application answers with NTLMv2 responses (user, password and account domain; a
// user named DOMAIN\user without an account domain names both). A bare NTLM challenge
// after that starts the handshake over; the object stays valid, and it is the requester
// that gives up after its tries.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/network/HTTPMessage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace CFNetwork {

inline constexpr const char* HTTPAuthenticationSchemeBasic = "Basic";
inline constexpr const char* HTTPAuthenticationSchemeDigest = "Digest";
inline constexpr const char* HTTPAuthenticationSchemeNTLM = "NTLM";
inline constexpr const char* HTTPAuthenticationSchemeNegotiate = "Negotiate";
inline constexpr const char* HTTPAuthenticationSchemeKerberos = "Kerberos";

// Keys of a credential dictionary.
inline constexpr const char* HTTPAuthenticationUsername = "kCFHTTPAuthenticationUsername";
inline constexpr const char* HTTPAuthenticationPassword = "kCFHTTPAuthenticationPassword";
inline constexpr const char* HTTPAuthenticationAccountDomain = "kCFHTTPAuthenticationAccountDomain";

inline constexpr const char* StreamErrorDomainHTTP = "kCFStreamErrorDomainHTTP";

enum HTTPAuthenticationErrorCode : int {
    StreamErrorHTTPAuthenticationTypeUnsupported = -1000,
    StreamErrorHTTPAuthenticationBadUserName = -1001,
    StreamErrorHTTPAuthenticationBadPassword = -1002,
};

struct HTTPAuthenticationCredentials {
    std::string username;
    std::string password;
    std::optional<std::string> accountDomain;
};

class HTTPAuthentication : public Foundation::Named<HTTPAuthentication, "CFHTTPAuthentication"> {
public:
    // Nothing when the response is not a 401 or 407 or carries no challenge at all.
    static std::shared_ptr<HTTPAuthentication> createFromResponse(const HTTPMessage& response);

    // Tells the authentication objects applied to `request` that its response arrived.
    static void responseReceived(const HTTPMessage& request, const HTTPMessage& response);

    bool isValid() const;
    // Why the object is not valid (HTTP stream-error domain), or null.
    Foundation::ErrorPtr validityError() const;

    // "Basic", "Digest", "NTLM", "Negotiate", or the scheme as the server named it.
    std::string method() const;
    std::optional<std::string> realm() const;
    bool isProxy() const { return m_isProxy; }
    bool requiresAccountDomain() const;
    bool requiresUserNameAndPassword() const;
    bool requiresOrderedRequests() const;
    // Whether a handshake of several rounds is half-way: the last response carried the
    // server's challenge (NTLM's type 2 message), which the next application answers on the
    // connection it came on, with the credentials the handshake started with.
    bool awaitsChallengeAnswer() const;

    // Sets the authorisation field of `request`. False (with the reason in `error`) when
    // the object is not valid, a user name or password is missing, or Digest has no
    // request method and URL to sign.
    bool applyCredentials(HTTPMessage& request, const HTTPAuthenticationCredentials& credentials,
                          Foundation::ErrorPtr* error = nullptr);
    // The same from a dictionary with the credential keys above.
    bool applyCredentials(HTTPMessage& request, const Foundation::Dictionary& credentials,
                          Foundation::ErrorPtr* error = nullptr);

    // Takes a later response to a request this object was applied to (see the top).
    void updateFromResponse(const HTTPMessage& response);

    // Whether credentials of a scheme that authenticates the connection rather than the
    // request (NTLM) were applied to this request message: its exchange has to go over a
    // connection that stays open for the next one.
    static bool appliedSchemeRequiresOrderedRequests(const HTTPMessage& request);

    // Makes every later Digest application use this client nonce, and NTLM this client
    // challenge (16 hex digits); tests need fixed ones.
    void setClientNonceForTesting(std::string cnonce);

    struct Challenge {
        std::string scheme;
        std::map<std::string, std::string> parameters; // names lower-cased
    };
    explicit HTTPAuthentication(bool isProxy);

private:
    void adoptLocked(const Challenge& challenge);
    bool applyLocked(HTTPMessage& request, const HTTPAuthenticationCredentials& credentials,
                     Foundation::ErrorPtr* error);
    std::string digestLocked(const HTTPMessage& request, const HTTPAuthenticationCredentials& credentials);
    // The negotiate message, or the answer to the server's challenge; nothing (and the
    // object invalid) when that challenge cannot be read.
    std::optional<Foundation::Data> ntlmMessageLocked(const HTTPAuthenticationCredentials& credentials);

    const bool m_isProxy;
    mutable std::mutex m_mutex;
    std::string m_method;
    std::map<std::string, std::string> m_parameters;
    Foundation::ErrorPtr m_error;
    uint32_t m_nonceCount = 0;
    bool m_appliedSinceResponse = false;
    std::optional<std::string> m_fixedClientNonce;
};

} // namespace CFNetwork
