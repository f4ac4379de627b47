#include "testing/DigestAuth.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <map>
#include <mutex>
#include <strings.h>

namespace Testing {

namespace {

std::string randomHex(size_t bytes)
{
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Parses `Digest key=value, key="quoted \" value", ...`; false when the scheme is not Digest.
bool parseDigest(const std::string& header, std::map<std::string, std::string>& fields)
{
    size_t space = header.find(' ');
    if (space == std::string::npos || ::strncasecmp(header.c_str(), "Digest", space) != 0 || space != 6)
        return false;
    size_t i = space;
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ',' || header[i] == '\t'))
            ++i;
        size_t eq = header.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string key = header.substr(i, eq - i);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        for (char& c : key)
            c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
        i = eq + 1;
        while (i < header.size() && header[i] == ' ')
            ++i;
        std::string value;
        if (i < header.size() && header[i] == '"') {
            for (++i; i < header.size() && header[i] != '"'; ++i) {
                if (header[i] == '\\' && i + 1 < header.size())
                    ++i;
                value += header[i];
            }
            ++i;
        } else {
            size_t end = header.find(',', i);
            value = header.substr(i, end == std::string::npos ? std::string::npos : end - i);
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            i = end == std::string::npos ? header.size() : end;
        }
        fields[key] = value;
    }
    return true;
}

} // namespace

struct DigestAuth::State {
    std::mutex mutex;
    std::string opaque = randomHex(16);
    std::map<std::string, uint64_t> nonces; // issued nonce -> highest nc seen
    std::string lastFailure;
};

DigestAuth::DigestAuth(std::string realm, std::string user, std::string password, bool proxy)
    : m_realm(std::move(realm)), m_user(std::move(user)), m_password(std::move(password)), m_proxy(proxy),
      m_state(std::make_shared<State>())
{
}

std::string DigestAuth::md5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string DigestAuth::expectedResponse(const std::string& user, const std::string& realm,
                                         const std::string& password, const std::string& method,
                                         const std::string& uri, const std::string& nonce,
                                         const std::string& nc, const std::string& cnonce)
{
    std::string ha1 = md5Hex(user + ":" + realm + ":" + password);
    std::string ha2 = md5Hex(method + ":" + uri);
    return md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
}

void DigestAuth::challenge(HttpResponse& response, bool stale) const
{
    std::string nonce = randomHex(16);
    std::string opaque;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->nonces[nonce] = 0;
        opaque = m_state->opaque;
    }
    response.status = m_proxy ? 407 : 401;
    std::string value = "Digest realm=\"" + m_realm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce +
                        "\", opaque=\"" + opaque + "\"";
    if (stale)
        value += ", stale=true";
    response.headers.set(m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate", value);
    response.setBody("Authentication required\n", "text/plain");
}

DigestAuth::Result DigestAuth::check(const HttpRequest& request) const
{
    std::lock_guard lock(m_state->mutex);
    auto fail = [&](Result result, const std::string& why) {
        m_state->lastFailure = why;
        return result;
    };
    std::string header = request.header(m_proxy ? "Proxy-Authorization" : "Authorization");
    if (header.empty())
        return fail(Result::Missing, "no credentials");
    std::map<std::string, std::string> f;
    if (!parseDigest(header, f))
        return fail(Result::Invalid, "not a Digest answer: " + header);
    for (const char* key : {"username", "realm", "nonce", "uri", "response", "qop", "nc", "cnonce"}) {
        if (!f.count(key))
            return fail(Result::Invalid, std::string("missing ") + key);
    }
    if (f["username"] != m_user)
        return fail(Result::Invalid, "wrong user " + f["username"]);
    if (f["realm"] != m_realm)
        return fail(Result::Invalid, "wrong realm " + f["realm"]);
    if (f["uri"] != request.target)
        return fail(Result::Invalid, "uri " + f["uri"] + " is not the request target " + request.target);
    if (f.count("algorithm") && ::strcasecmp(f["algorithm"].c_str(), "MD5") != 0)
        return fail(Result::Invalid, "algorithm " + f["algorithm"]);
    if (f["qop"] != "auth")
        return fail(Result::Invalid, "qop " + f["qop"]);
    if (f["opaque"] != m_state->opaque)
        return fail(Result::Invalid, "wrong opaque");
    uint64_t nc = 0;
    const std::string& ncText = f["nc"];
    auto [end, ec] = std::from_chars(ncText.data(), ncText.data() + ncText.size(), nc, 16);
    if (ec != std::errc() || end != ncText.data() + ncText.size() || ncText.size() != 8 || nc == 0)
        return fail(Result::Invalid, "malformed nc " + ncText);
    std::string expected = expectedResponse(m_user, m_realm, m_password, request.method, f["uri"], f["nonce"],
                                            ncText, f["cnonce"]);
    if (::strcasecmp(expected.c_str(), f["response"].c_str()) != 0)
        return fail(Result::Invalid, "wrong response hash");
    auto nonce = m_state->nonces.find(f["nonce"]);
    if (nonce == m_state->nonces.end())
        return fail(Result::Stale, "nonce not issued here or expired");
    if (nc <= nonce->second)
        return fail(Result::Invalid, "nc " + ncText + " replayed");
    nonce->second = nc;
    m_state->lastFailure.clear();
    return Result::Valid;
}

HttpServer::Handler DigestAuth::protect(HttpServer::Handler inner) const
{
    return [auth = *this, inner = std::move(inner)](const HttpRequest& request, HttpResponse& response) {
        Result result = auth.check(request);
        if (result == Result::Valid)
            inner(request, response);
        else
            auth.challenge(response, result == Result::Stale);
    };
}

void DigestAuth::expireNonces()
{
    std::lock_guard lock(m_state->mutex);
    m_state->nonces.clear();
}

std::string DigestAuth::lastFailure() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lastFailure;
}

} // namespace Testing
