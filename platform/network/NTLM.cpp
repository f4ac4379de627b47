#include "platform/network/detail/NTLM.h"

#include "platform/foundation/String.h"
#include "platform/system/Crypto.h"

#include <cstring>

namespace CFNetwork::NTLM {

using Foundation::Data;
using System::Crypto;

namespace {

constexpr char Signature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', '\0'};
constexpr uint16_t AvEOL = 0;
constexpr uint16_t AvTimestamp = 7;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t FileTimeEpochOffset = 11644473600ull;

void appendLittleEndian(Data& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        uint8_t byte = uint8_t(value >> (8 * i));
        out.append(&byte, 1);
    }
}

uint64_t readLittleEndian(const Data& data, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(data.bytes()[at + size_t(i)]) << (8 * i);
    return value;
}

Data utf16LittleEndian(std::string_view text)
{
    Data out;
    for (char16_t unit : Foundation::toUTF16(text))
        appendLittleEndian(out, unit, 2);
    return out;
}

Data concatenated(std::initializer_list<const Data*> parts)
{
    Data out;
    for (const Data* part : parts)
        out.append(*part);
    return out;
}

// The fields of a message's payload, laid out after its fixed part.
class Payload {
public:
    explicit Payload(size_t fixedLength) : m_offset(fixedLength) {}

    // Appends the field descriptor (length, allocated length, offset) to `header`.
    void add(Data& header, const Data& field)
    {
        appendLittleEndian(header, field.length(), 2);
        appendLittleEndian(header, field.length(), 2);
        appendLittleEndian(header, m_offset + m_bytes.length(), 4);
        m_bytes.append(field);
    }
    const Data& bytes() const { return m_bytes; }

private:
    size_t m_offset;
    Data m_bytes;
};

// A field descriptor at `at`: its bytes, or nothing when they lie outside the message.
std::optional<Data> field(const Data& message, size_t at)
{
    if (at + 8 > message.length())
        return std::nullopt;
    size_t length = size_t(readLittleEndian(message, at, 2));
    size_t offset = size_t(readLittleEndian(message, at + 4, 4));
    if (offset > message.length() || length > message.length() - offset)
        return std::nullopt;
    return message.subdata(offset, length);
}

std::optional<uint64_t> timestampIn(const Data& targetInfo)
{
    for (size_t at = 0; at + 4 <= targetInfo.length();) {
        uint16_t id = uint16_t(readLittleEndian(targetInfo, at, 2));
        size_t length = size_t(readLittleEndian(targetInfo, at + 2, 2));
        if (id == AvEOL || at + 4 + length > targetInfo.length())
            break;
        if (id == AvTimestamp && length == 8)
            return readLittleEndian(targetInfo, at + 4, 8);
        at += 4 + length;
    }
    return std::nullopt;
}

} // namespace

Data negotiateMessage()
{
    Data message(Signature, sizeof Signature);
    appendLittleEndian(message, 1, 4);
    appendLittleEndian(message, ClientFlags, 4);
    // No domain and no workstation: empty fields pointing at the end of the message.
    Payload payload(32);
    payload.add(message, Data());
    payload.add(message, Data());
    return message;
}

std::optional<Challenge> parseChallengeMessage(const Data& message)
{
    if (message.length() < 32 || std::memcmp(message.bytes(), Signature, sizeof Signature) != 0 ||
        readLittleEndian(message, 8, 4) != 2)
        return std::nullopt;
    Challenge challenge;
    challenge.flags = uint32_t(readLittleEndian(message, 20, 4));
    std::memcpy(challenge.serverChallenge.data(), message.bytes() + 24, 8);
    if ((challenge.flags & NegotiateTargetInfo) && message.length() >= 48) {
        auto targetInfo = field(message, 40);
        if (!targetInfo)
            return std::nullopt;
        challenge.targetInfo = std::move(*targetInfo);
        challenge.timestamp = timestampIn(challenge.targetInfo);
    }
    return challenge;
}

Data responseKey(const std::string& user, const std::string& password, const std::string& domain)
{
    Data ntHash = Crypto::md4(utf16LittleEndian(password));
    return Crypto::hmac(Crypto::Algorithm::MD5, ntHash,
                        utf16LittleEndian(Foundation::uppercase(user) + domain));
}

Responses responses(const Data& key, const Challenge& challenge, const Data& clientChallenge, uint64_t time)
{
    const Data serverChallenge(challenge.serverChallenge.data(), challenge.serverChallenge.size());
    // The client's blob: version 1.1, six reserved bytes, the time, the client challenge,
    // four reserved bytes, the server's target information and four more.
    Data blob;
    appendLittleEndian(blob, 0x0101, 2);
    appendLittleEndian(blob, 0, 6);
    appendLittleEndian(blob, challenge.timestamp.value_or(time), 8);
    blob.append(clientChallenge);
    appendLittleEndian(blob, 0, 4);
    blob.append(challenge.targetInfo);
    appendLittleEndian(blob, 0, 4);

    Responses result;
    result.nt = Crypto::hmac(Crypto::Algorithm::MD5, key, concatenated({&serverChallenge, &blob}));
    result.nt.append(blob);
    if (challenge.timestamp) {
        result.lm = Data(std::vector<uint8_t>(24, 0));
    } else {
        result.lm =
            Crypto::hmac(Crypto::Algorithm::MD5, key, concatenated({&serverChallenge, &clientChallenge}));
        result.lm.append(clientChallenge);
    }
    return result;
}

Data authenticateMessage(const Challenge& challenge, const Responses& responses, const std::string& domain,
                         const std::string& user, const std::string& workstation)
{
    const bool unicode = challenge.flags & NegotiateUnicode;
    auto text = [&](const std::string& value) {
        return unicode ? utf16LittleEndian(value) : Data::fromString(value);
    };
    uint32_t flags = challenge.flags & (ClientFlags | NegotiateTargetInfo);
    flags = unicode ? flags & ~NegotiateOEM : flags | NegotiateOEM;

    Data message(Signature, sizeof Signature);
    appendLittleEndian(message, 3, 4);
    Payload payload(64);
    payload.add(message, responses.lm);
    payload.add(message, responses.nt);
    payload.add(message, text(domain));
    payload.add(message, text(user));
    payload.add(message, text(workstation));
    payload.add(message, Data()); // no session key exchange
    appendLittleEndian(message, flags, 4);
    message.append(payload.bytes());
    return message;
}

uint64_t fileTime(Foundation::Date date)
{
    double seconds = date.timeIntervalSince1970() + double(FileTimeEpochOffset);
    return seconds <= 0 ? 0 : uint64_t(seconds * 1e7);
}

} // namespace CFNetwork::NTLM
