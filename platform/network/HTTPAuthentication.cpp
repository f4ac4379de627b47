#include "platform/network/HTTPAuthentication.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/detail/NTLM.h"
#include "platform/system/Crypto.h"

#include <openssl/rand.h>

#include <cctype>
#include <vector>

namespace CFNetwork {

using Foundation::Error;
using Foundation::ErrorPtr;

namespace {

// Keys under which a request message remembers the objects applied to it.
const char s_serverKey = 0;
const char s_proxyKey = 0;

bool isToken68Char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-._~+/").find(c) != std::string_view::npos;
}

// Reads the challenges of an authenticate field (RFC 7235): schemes, each followed by
// name=value parameters (values plain or quoted) or one token68, separated by commas.
class ChallengeParser {
public:
    explicit ChallengeParser(std::string_view text) : m_text(text) {}

    std::vector<HTTPAuthentication::Challenge> parse()
    {
        std::vector<HTTPAuthentication::Challenge> challenges;
        while (true) {
            skipSpacesAndCommas();
            if (atEnd())
                break;
            std::string scheme = token();
            if (scheme.empty()) {
                ++m_pos; // a stray character: step over it
                continue;
            }
            HTTPAuthentication::Challenge challenge{scheme, {}};
            skipSpaces();
            if (startsToken68())
                challenge.parameters["token68"] = token68();
            while (true) {
                // Parameters run on past commas; a token not followed by "=" starts the
                // next challenge.
                skipSpacesAndCommas();
                if (!startsParameter())
                    break;
                std::string name = Foundation::asciiLowercase(token());
                skipSpaces();
                ++m_pos; // '='
                skipSpaces();
                challenge.parameters[name] = value();
            }
            challenges.push_back(std::move(challenge));
        }
        return challenges;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipSpaces()
    {
        while (!atEnd() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    void skipSpacesAndCommas()
    {
        while (!atEnd() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == ','))
            ++m_pos;
    }
    std::string token()
    {
        size_t start = m_pos;
        while (!atEnd() && isTokenChar(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }
    std::string token68()
    {
        size_t start = m_pos;
        while (!atEnd() && isToken68Char(m_text[m_pos]))
            ++m_pos;
        while (!atEnd() && m_text[m_pos] == '=')
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }
    // Whether "name =" follows.
    bool startsParameter() const
    {
        size_t p = m_pos;
        while (p < m_text.size() && isTokenChar(m_text[p]))
            ++p;
        if (p == m_pos)
            return false;
        while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t'))
            ++p;
        return p < m_text.size() && m_text[p] == '=';
    }
    // Whether a token68 ("abc", "abc==") stands alone up to a comma or the end.
    bool startsToken68() const
    {
        size_t p = m_pos;
        while (p < m_text.size() && isToken68Char(m_text[p]))
            ++p;
        if (p == m_pos)
            return false;
        while (p < m_text.size() && m_text[p] == '=')
            ++p;
        while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t'))
            ++p;
        return p >= m_text.size() || m_text[p] == ',';
    }
    std::string value()
    {
        if (!atEnd() && m_text[m_pos] == '"') {
            ++m_pos;
            std::string out;
            while (!atEnd() && m_text[m_pos] != '"') {
                if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size())
                    ++m_pos;
                out += m_text[m_pos++];
            }
            if (!atEnd())
                ++m_pos;
            return out;
        }
        size_t start = m_pos;
        while (!atEnd() && m_text[m_pos] != ',' && m_text[m_pos] != ' ' && m_text[m_pos] != '\t')
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

std::string canonicalScheme(std::string_view scheme)
{
    for (const char* known :
         {HTTPAuthenticationSchemeBasic, HTTPAuthenticationSchemeDigest, HTTPAuthenticationSchemeNTLM,
          HTTPAuthenticationSchemeNegotiate, HTTPAuthenticationSchemeKerberos}) {
        if (Foundation::equalIgnoringCase(scheme, known))
            return known;
    }
    return std::string(scheme);
}

bool isSupportedDigest(const HTTPAuthentication::Challenge& challenge)
{
    auto algorithm = challenge.parameters.find("algorithm");
    if (algorithm != challenge.parameters.end() && !Foundation::equalIgnoringCase(algorithm->second, "MD5") &&
        !Foundation::equalIgnoringCase(algorithm->second, "MD5-sess"))
        return false;
    if (!challenge.parameters.contains("nonce"))
        return false;
    auto qop = challenge.parameters.find("qop");
    if (qop == challenge.parameters.end())
        return true;
    for (const std::string& option : Foundation::componentsSeparatedByString(qop->second, ","))
        if (Foundation::equalIgnoringCase(Foundation::trim(option), "auth"))
            return true;
    return false;
}

ErrorPtr httpStreamError(int code)
{
    return Error::create(StreamErrorDomainHTTP, code);
}

Foundation::Data randomBytes(size_t count)
{
    std::vector<unsigned char> bytes(count);
    if (RAND_bytes(bytes.data(), int(count)) != 1) {
        // Only freshness depends on these bytes (nonces, challenges); weaker ones still work.
        static uint64_t counter = 0;
        uint64_t v = ++counter ^ reinterpret_cast<uintptr_t>(&counter);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    return Foundation::Data(bytes.data(), bytes.size());
}

// What the request line names: path and query for a server; for a proxy the absolute URL
// (or host:port of the tunnel for https).
std::string digestURI(const Foundation::URL& url, bool isProxy)
{
    if (isProxy) {
        if (url.scheme() && Foundation::equalIgnoringCase(*url.scheme(), "https"))
            return url.host().value_or("") + ":" + std::to_string(url.port().value_or(443));
        std::string absolute = url.absoluteURL().absoluteString();
        return absolute.substr(0, absolute.find('#'));
    }
    std::string uri = url.percentEncodedPath();
    if (uri.empty())
        uri = "/";
    if (std::optional<std::string> parameters = url.parameterString())
        uri += ";" + *parameters;
    if (url.query())
        uri += "?" + *url.query();
    return uri;
}

} // namespace

HTTPAuthentication::HTTPAuthentication(bool isProxy) : m_isProxy(isProxy) {}

std::shared_ptr<HTTPAuthentication> HTTPAuthentication::createFromResponse(const HTTPMessage& response)
{
    const int status = response.statusCode();
    if (status != 401 && status != 407)
        return nullptr;
    const bool isProxy = status == 407;
    std::optional<std::string> field =
        response.headerFieldValue(isProxy ? "Proxy-Authenticate" : "WWW-Authenticate");
    if (!field)
        return nullptr;
    std::vector<Challenge> challenges = ChallengeParser(*field).parse();
    if (challenges.empty())
        return nullptr;
    auto authentication = std::make_shared<HTTPAuthentication>(isProxy);
    std::lock_guard lock(authentication->m_mutex);
    // The strongest scheme answered here: NTLM, then Digest, then Basic; when none can be
    // used, the first challenge names the method.
    auto firstOf = [&](const char* scheme, bool (*usable)(const Challenge&)) -> const Challenge* {
        for (const Challenge& challenge : challenges)
            if (canonicalScheme(challenge.scheme) == scheme && usable(challenge))
                return &challenge;
        return nullptr;
    };
    auto any = [](const Challenge&) { return true; };
    const Challenge* chosen = firstOf(HTTPAuthenticationSchemeNTLM, any);
    if (!chosen)
        chosen = firstOf(HTTPAuthenticationSchemeDigest, isSupportedDigest);
    if (!chosen)
        chosen = firstOf(HTTPAuthenticationSchemeBasic, any);
    if (chosen) {
        authentication->adoptLocked(*chosen);
    } else {
        authentication->m_method = canonicalScheme(challenges.front().scheme);
        authentication->m_parameters = challenges.front().parameters;
        authentication->m_error = httpStreamError(StreamErrorHTTPAuthenticationTypeUnsupported);
    }
    return authentication;
}

void HTTPAuthentication::adoptLocked(const Challenge& challenge)
{
    std::string previousNonce = m_parameters.contains("nonce") ? m_parameters["nonce"] : std::string();
    m_method = canonicalScheme(challenge.scheme);
    m_parameters = challenge.parameters;
    if (m_parameters["nonce"] != previousNonce)
        m_nonceCount = 0;
    if (m_parameters["nonce"].empty())
        m_parameters.erase("nonce");
}

void HTTPAuthentication::responseReceived(const HTTPMessage& request, const HTTPMessage& response)
{
    const int status = response.statusCode();
    for (const void* key : {static_cast<const void*>(&s_serverKey), static_cast<const void*>(&s_proxyKey)}) {
        if (auto authentication = request.associatedValue(key).objectAs<HTTPAuthentication>()) {
            if (status == (authentication->isProxy() ? 407 : 401)) {
                authentication->updateFromResponse(response);
            } else {
                // Any other answer means the credentials were taken.
                std::lock_guard lock(authentication->m_mutex);
                authentication->m_appliedSinceResponse = false;
            }
        }
    }
}

void HTTPAuthentication::updateFromResponse(const HTTPMessage& response)
{
    if (response.statusCode() != (m_isProxy ? 407 : 401))
        return;
    std::optional<std::string> field =
        response.headerFieldValue(m_isProxy ? "Proxy-Authenticate" : "WWW-Authenticate");
    std::vector<Challenge> challenges = field ? ChallengeParser(*field).parse() : std::vector<Challenge>{};

    std::lock_guard lock(m_mutex);
    if (m_error)
        return;
    const Challenge* same = nullptr;
    for (const Challenge& challenge : challenges) {
        if (canonicalScheme(challenge.scheme) == m_method) {
            same = &challenge;
            break;
        }
    }
    const bool wasApplied = m_appliedSinceResponse;
    m_appliedSinceResponse = false;
    if (same && m_method == HTTPAuthenticationSchemeNTLM) {
        // The handshake goes on with the server's challenge, or starts over when the server
        // sent none. Whether the user's credentials were refused is for the requester to
        // judge (it counts its tries).
        adoptLocked(*same);
        return;
    }
    if (same && m_method == HTTPAuthenticationSchemeDigest) {
        auto stale = same->parameters.find("stale");
        if (!wasApplied ||
            (stale != same->parameters.end() && Foundation::equalIgnoringCase(stale->second, "true"))) {
            if (isSupportedDigest(*same)) {
                adoptLocked(*same);
                return;
            }
        }
    } else if (same && !wasApplied) {
        adoptLocked(*same);
        return;
    }
    // Challenged again right after the credentials went out: they were refused.
    m_error = httpStreamError(StreamErrorHTTPAuthenticationBadPassword);
}

bool HTTPAuthentication::appliedSchemeRequiresOrderedRequests(const HTTPMessage& request)
{
    for (const void* key : {static_cast<const void*>(&s_serverKey), static_cast<const void*>(&s_proxyKey)})
        if (auto authentication = request.associatedValue(key).objectAs<HTTPAuthentication>())
            if (authentication->requiresOrderedRequests())
                return true;
    return false;
}

bool HTTPAuthentication::isValid() const
{
    std::lock_guard lock(m_mutex);
    return !m_error;
}

ErrorPtr HTTPAuthentication::validityError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::string HTTPAuthentication::method() const
{
    std::lock_guard lock(m_mutex);
    return m_method;
}

std::optional<std::string> HTTPAuthentication::realm() const
{
    std::lock_guard lock(m_mutex);
    auto found = m_parameters.find("realm");
    if (found == m_parameters.end() || m_method == HTTPAuthenticationSchemeNTLM)
        return std::nullopt;
    return found->second;
}

bool HTTPAuthentication::requiresAccountDomain() const
{
    return method() == HTTPAuthenticationSchemeNTLM;
}

bool HTTPAuthentication::requiresUserNameAndPassword() const
{
    std::string scheme = method();
    return scheme == HTTPAuthenticationSchemeBasic || scheme == HTTPAuthenticationSchemeDigest ||
           scheme == HTTPAuthenticationSchemeNTLM;
}

bool HTTPAuthentication::requiresOrderedRequests() const
{
    std::string scheme = method();
    return scheme == HTTPAuthenticationSchemeNTLM || scheme == HTTPAuthenticationSchemeNegotiate ||
           scheme == HTTPAuthenticationSchemeKerberos;
}

bool HTTPAuthentication::awaitsChallengeAnswer() const
{
    std::lock_guard lock(m_mutex);
    return !m_error && m_method == HTTPAuthenticationSchemeNTLM && m_parameters.contains("token68");
}

void HTTPAuthentication::setClientNonceForTesting(std::string cnonce)
{
    std::lock_guard lock(m_mutex);
    m_fixedClientNonce = std::move(cnonce);
}

bool HTTPAuthentication::applyCredentials(HTTPMessage& request, const Foundation::Dictionary& credentials,
                                          ErrorPtr* error)
{
    const Foundation::Value& username = credentials[HTTPAuthenticationUsername];
    const Foundation::Value& password = credentials[HTTPAuthenticationPassword];
    const Foundation::Value& domain = credentials[HTTPAuthenticationAccountDomain];
    if (!username.isString() || !password.isString()) {
        if (error)
            *error = httpStreamError(!username.isString() ? StreamErrorHTTPAuthenticationBadUserName
                                                          : StreamErrorHTTPAuthenticationBadPassword);
        return false;
    }
    HTTPAuthenticationCredentials values{username.string(), password.string(),
                                         domain.isString() ? std::optional(domain.string()) : std::nullopt};
    return applyCredentials(request, values, error);
}

bool HTTPAuthentication::applyCredentials(HTTPMessage& request,
                                          const HTTPAuthenticationCredentials& credentials, ErrorPtr* error)
{
    bool applied;
    {
        std::lock_guard lock(m_mutex);
        applied = applyLocked(request, credentials, error);
    }
    if (applied)
        request.setAssociatedValue(m_isProxy ? &s_proxyKey : &s_serverKey,
                                   Foundation::Value(self<HTTPAuthentication>()));
    return applied;
}

bool HTTPAuthentication::applyLocked(HTTPMessage& request, const HTTPAuthenticationCredentials& credentials,
                                     ErrorPtr* error)
{
    auto fail = [&](ErrorPtr reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    if (m_error)
        return fail(m_error);
    const char* field = m_isProxy ? "Proxy-Authorization" : "Authorization";
    if (m_method == HTTPAuthenticationSchemeBasic) {
        std::string pair = credentials.username + ":" + credentials.password;
        request.setHeaderFieldValue(field, "Basic " + Foundation::Data::fromString(pair).base64Encoded());
    } else if (m_method == HTTPAuthenticationSchemeDigest) {
        if (request.requestMethod().empty() || !request.requestURL())
            return fail(httpStreamError(StreamErrorHTTPAuthenticationTypeUnsupported));
        request.setHeaderFieldValue(field, digestLocked(request, credentials));
    } else if (m_method == HTTPAuthenticationSchemeNTLM) {
        std::optional<Foundation::Data> message = ntlmMessageLocked(credentials);
        if (!message)
            return fail(m_error);
        request.setHeaderFieldValue(field, "NTLM " + message->base64Encoded());
    } else {
        return fail(httpStreamError(StreamErrorHTTPAuthenticationTypeUnsupported));
    }
    m_appliedSinceResponse = true;
    return true;
}

std::optional<Foundation::Data>
HTTPAuthentication::ntlmMessageLocked(const HTTPAuthenticationCredentials& credentials)
{
    auto token = m_parameters.find("token68");
    if (token == m_parameters.end())
        return NTLM::negotiateMessage();
    std::optional<Foundation::Data> bytes = Foundation::Data::fromBase64(token->second);
    std::optional<NTLM::Challenge> challenge = bytes ? NTLM::parseChallengeMessage(*bytes) : std::nullopt;
    // A challenge is answered once: the next application opens a new handshake.
    m_parameters.erase(token);
    if (!challenge) {
        m_error = httpStreamError(StreamErrorHTTPAuthenticationTypeUnsupported);
        return std::nullopt;
    }
    Foundation::Data clientChallenge;
    if (m_fixedClientNonce)
        clientChallenge = System::Crypto::fromHex(*m_fixedClientNonce).value_or(Foundation::Data());
    if (clientChallenge.length() != 8)
        clientChallenge = randomBytes(8);
    std::string user = credentials.username;
    std::string domain = credentials.accountDomain.value_or("");
    if (!credentials.accountDomain) {
        // A credential of the URL loading system names the domain in the user: DOMAIN\user.
        std::vector<std::string> parts = Foundation::componentsSeparatedByString(user, "\\");
        if (parts.size() == 2) {
            domain = parts[0];
            user = parts[1];
        }
    }
    NTLM::Responses responses =
        NTLM::responses(NTLM::responseKey(user, credentials.password, domain), *challenge, clientChallenge,
                        NTLM::fileTime(Foundation::Date::now()));
    return NTLM::authenticateMessage(*challenge, responses, domain, user, "");
}

std::string HTTPAuthentication::digestLocked(const HTTPMessage& request,
                                             const HTTPAuthenticationCredentials& credentials)
{
    using System::Crypto;
    const std::string& realm = m_parameters["realm"];
    const std::string& nonce = m_parameters["nonce"];
    const std::string uri = digestURI(*request.requestURL(), m_isProxy);
    auto algorithm = m_parameters.find("algorithm");
    const bool sess =
        algorithm != m_parameters.end() && Foundation::equalIgnoringCase(algorithm->second, "MD5-sess");
    const bool qopAuth = m_parameters.contains("qop");
    const std::string cnonce = m_fixedClientNonce ? *m_fixedClientNonce : randomBytes(8).hexString();

    std::string ha1 = Crypto::md5Hex(credentials.username + ":" + realm + ":" + credentials.password);
    if (sess)
        ha1 = Crypto::md5Hex(ha1 + ":" + nonce + ":" + cnonce);
    const std::string ha2 = Crypto::md5Hex(request.requestMethod() + ":" + uri);

    std::string header = "Digest username=" + Foundation::quoted(credentials.username) +
                         ", realm=" + Foundation::quoted(realm) + ", nonce=" + Foundation::quoted(nonce) +
                         ", uri=" + Foundation::quoted(uri);
    std::string response;
    if (qopAuth) {
        const std::string nc = Foundation::format("%08x", ++m_nonceCount);
        response = Crypto::md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
        header += ", qop=auth, nc=" + nc + ", cnonce=" + Foundation::quoted(cnonce);
    } else {
        response = Crypto::md5Hex(ha1 + ":" + nonce + ":" + ha2);
        if (sess)
            header += ", cnonce=" + Foundation::quoted(cnonce);
    }
    header += ", response=" + Foundation::quoted(response);
    if (algorithm != m_parameters.end())
        header += ", algorithm=" + algorithm->second;
    if (auto opaque = m_parameters.find("opaque"); opaque != m_parameters.end())
        header += ", opaque=" + Foundation::quoted(opaque->second);
    return header;
}

} // namespace CFNetwork
