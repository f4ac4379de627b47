#include "testing/NtlmAuth.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"
#include "platform/system/Crypto.h"

#include <openssl/rand.h>

#include <map>
#include <mutex>
#include <optional>

namespace Testing {

using Foundation::Data;
using System::Crypto;

namespace {

const std::string kSignature("NTLMSSP\0", 8);

std::string littleEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char(uint8_t(value >> (8 * i)));
    return out;
}

uint64_t readLittleEndian(const std::string& bytes, size_t at, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= uint64_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    return value;
}

std::string utf16(const std::string& text)
{
    std::string out;
    for (char16_t unit : Foundation::toUTF16(text))
        out += littleEndian(unit, 2);
    return out;
}

std::string fromUtf16(const std::string& bytes)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += char16_t(readLittleEndian(bytes, i, 2));
    return Foundation::fromUTF16(units);
}

std::string hmacMd5(const std::string& key, const std::string& text)
{
    return Crypto::hmac(Crypto::Algorithm::MD5, Data::fromString(key), Data::fromString(text)).toString();
}

// The payload field whose descriptor is at `at`; false when it lies outside the message.
bool readField(const std::string& message, size_t at, std::string& out)
{
    if (at + 8 > message.size())
        return false;
    size_t length = size_t(readLittleEndian(message, at, 2));
    size_t offset = size_t(readLittleEndian(message, at + 4, 4));
    if (offset > message.size() || length > message.size() - offset)
        return false;
    out = message.substr(offset, length);
    return true;
}

std::string avPair(uint16_t id, const std::string& value)
{
    return littleEndian(id, 2) + littleEndian(value.size(), 2) + value;
}

} // namespace

struct NtlmAuth::State {
    std::mutex mutex;
    std::map<uint64_t, std::string> challenges; // connection -> server challenge issued on it
    std::vector<uint64_t> authenticated;
    std::string lastFailure;
    std::string targetInfo;
};

NtlmAuth::NtlmAuth(std::string domain, std::string user, std::string password, bool proxy)
    : m_domain(std::move(domain)), m_user(std::move(user)), m_password(std::move(password)), m_proxy(proxy),
      m_state(std::make_shared<State>())
{
    m_state->targetInfo = avPair(2, utf16(m_domain)) + avPair(1, utf16("SERVER")) + avPair(0, "");
}

void NtlmAuth::challenge(HttpResponse& response, const std::string& message) const
{
    const char* field = m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate";
    response.status = m_proxy ? 407 : 401;
    if (message.empty()) {
        response.headers.add(field, "Negotiate");
        response.headers.add(field, "NTLM");
    } else {
        response.headers.set(field, "NTLM " + Data::fromString(message).base64Encoded());
    }
    response.setBody("Authentication required\n", "text/plain");
}

NtlmAuth::Outcome NtlmAuth::check(const HttpRequest& request, HttpResponse& response) const
{
    std::string header = request.header(m_proxy ? "Proxy-Authorization" : "Authorization");
    auto refuse = [&](const std::string& why) {
        std::lock_guard lock(m_state->mutex);
        m_state->lastFailure = why;
        return Outcome::Challenge;
    };
    if (header.empty())
        return Outcome::Challenge;
    auto decoded = header.rfind("NTLM ", 0) == 0 ? Data::fromBase64(header.substr(5)) : std::nullopt;
    if (!decoded || decoded->length() < 12 || decoded->toString().compare(0, 8, kSignature) != 0)
        return refuse("not an NTLM message: " + header);
    const std::string message = decoded->toString();
    const uint64_t type = readLittleEndian(message, 8, 4);
    if (type == 1) {
        std::string serverChallenge(8, '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(serverChallenge.data()), 8);
        std::string targetInfo;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->challenges[request.connectionId] = serverChallenge;
            targetInfo = m_state->targetInfo;
        }
        // Unicode, request target, NTLM, domain target, extended session security, target
        // information, 128 and 56 bits. The fixed part ends with an empty version field.
        const uint32_t flags = 0xA0890205u;
        const std::string name = utf16(m_domain);
        std::string type2 = kSignature + littleEndian(2, 4) + littleEndian(name.size(), 2) +
                            littleEndian(name.size(), 2) + littleEndian(56, 4) + littleEndian(flags, 4) +
                            serverChallenge + std::string(8, '\0') + littleEndian(targetInfo.size(), 2) +
                            littleEndian(targetInfo.size(), 2) + littleEndian(56 + name.size(), 4) +
                            std::string(8, '\0') + name + targetInfo;
        challenge(response, type2);
        return Outcome::Continue;
    }
    if (type != 3)
        return refuse("unexpected message type " + std::to_string(type));
    std::optional<std::string> serverChallenge;
    {
        std::lock_guard lock(m_state->mutex);
        if (auto issued = m_state->challenges.find(request.connectionId);
            issued != m_state->challenges.end()) {
            serverChallenge = issued->second;
            m_state->challenges.erase(issued);
        }
    }
    if (!serverChallenge)
        return refuse("an answer on a connection that was given no challenge");
    if (!verifyAnswer(message, *serverChallenge))
        return Outcome::Challenge;
    std::lock_guard lock(m_state->mutex);
    m_state->authenticated.push_back(request.connectionId);
    m_state->lastFailure.clear();
    return Outcome::Accept;
}

bool NtlmAuth::verifyAnswer(const std::string& message, const std::string& serverChallenge) const
{
    auto refuse = [&](const std::string& why) {
        std::lock_guard lock(m_state->mutex);
        m_state->lastFailure = why;
        return false;
    };
    std::string lm, nt, domain, user;
    if (message.size() < 64 || !readField(message, 12, lm) || !readField(message, 20, nt) ||
        !readField(message, 28, domain) || !readField(message, 36, user))
        return refuse("a malformed authenticate message");
    const bool unicode = readLittleEndian(message, 60, 4) & 1;
    if (unicode) {
        domain = fromUtf16(domain);
        user = fromUtf16(user);
    }
    if (user != m_user || domain != m_domain)
        return refuse("credentials of " + domain + "\\" + user);
    std::string targetInfo;
    {
        std::lock_guard lock(m_state->mutex);
        targetInfo = m_state->targetInfo;
    }
    // The blob after the 16-byte proof: 0x0101, six zeros, time, client challenge, four
    // zeros, the target information this server sent, four zeros.
    if (nt.size() != 16 + 28 + targetInfo.size() + 4 || nt.compare(16, 2, "\x01\x01") != 0 ||
        nt.compare(16 + 28, targetInfo.size(), targetInfo) != 0)
        return refuse("an NTLMv2 response without this server's target information");
    const std::string blob = nt.substr(16);
    const std::string clientChallenge = blob.substr(16, 8);
    const std::string key = hmacMd5(Crypto::md4(Data::fromString(utf16(m_password))).toString(),
                                    utf16(Foundation::uppercase(m_user) + m_domain));
    if (nt.substr(0, 16) != hmacMd5(key, serverChallenge + blob))
        return refuse("a wrong NTLMv2 response");
    if (lm != hmacMd5(key, serverChallenge + clientChallenge) + clientChallenge)
        return refuse("a wrong LMv2 response");
    return true;
}

HttpServer::Handler NtlmAuth::protect(HttpServer::Handler inner) const
{
    return [auth = *this, inner = std::move(inner)](const HttpRequest& request, HttpResponse& response) {
        Outcome outcome = auth.check(request, response);
        if (outcome == Outcome::Accept)
            inner(request, response);
        else if (outcome == Outcome::Challenge)
            auth.challenge(response, "");
    };
}

std::string NtlmAuth::lastFailure() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lastFailure;
}

std::vector<uint64_t> NtlmAuth::authenticatedConnections() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->authenticated;
}

} // namespace Testing
