// The messages of NTLM authentication as a client sends and reads them: the negotiate
// message (type 1) that opens the handshake, the server's challenge (type 2) with its server
// challenge and target information, and the authenticate message (type 3) that answers it
// with NTLMv2 responses. The three messages belong to one connection: the server remembers
// the challenge it issued on it. Only NTLMv2 is spoken (no LM or NTLMv1 responses, no
// session key exchange, no signing).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace CFNetwork::NTLM {

// Negotiate flags (the documentation's NTLMSSP_NEGOTIATE_* and NTLMSSP_REQUEST_TARGET).
inline constexpr uint32_t NegotiateUnicode = 0x00000001;
inline constexpr uint32_t NegotiateOEM = 0x00000002;
inline constexpr uint32_t RequestTarget = 0x00000004;
inline constexpr uint32_t NegotiateNTLM = 0x00000200;
inline constexpr uint32_t NegotiateAlwaysSign = 0x00008000;
inline constexpr uint32_t NegotiateExtendedSessionSecurity = 0x00080000;
inline constexpr uint32_t NegotiateTargetInfo = 0x00800000;
inline constexpr uint32_t Negotiate128 = 0x20000000;
inline constexpr uint32_t Negotiate56 = 0x80000000;

// What a client offers in its negotiate message.
inline constexpr uint32_t ClientFlags = NegotiateUnicode | NegotiateOEM | RequestTarget | NegotiateNTLM |
                                        NegotiateAlwaysSign | NegotiateExtendedSessionSecurity |
                                        Negotiate128 | Negotiate56;

struct Challenge {
    uint32_t flags = 0;
    std::array<uint8_t, 8> serverChallenge{};
    // The attribute-value pairs exactly as the server sent them (they go back inside the
    // NTLMv2 response).
    Foundation::Data targetInfo;
    // The server's time (MsvAvTimestamp), when its target information carries one.
    std::optional<uint64_t> timestamp;
};

struct Responses {
    Foundation::Data lm; // 24 bytes
    Foundation::Data nt; // the 16-byte proof followed by the client's blob
};

Foundation::Data negotiateMessage();

// Nothing when the bytes are no challenge message (wrong signature or type, fields that
// point outside the message).
std::optional<Challenge> parseChallengeMessage(const Foundation::Data& message);

// NTOWFv2: HMAC-MD5 under the MD4 of the UTF-16 password, over the UTF-16 upper-cased user
// name followed by the domain.
Foundation::Data responseKey(const std::string& user, const std::string& password, const std::string& domain);

// The NTLMv2 and LMv2 responses to a challenge for an 8-byte client challenge and a time in
// Windows file-time units. When the server sent its own time, that time is used and the LM
// response is all zeros, as servers that send one expect.
Responses responses(const Foundation::Data& responseKey, const Challenge& challenge,
                    const Foundation::Data& clientChallenge, uint64_t time);

Foundation::Data authenticateMessage(const Challenge& challenge, const Responses& responses,
                                     const std::string& domain, const std::string& user,
                                     const std::string& workstation);

// 100-nanosecond intervals since 1601-01-01 (UTC).
uint64_t fileTime(Foundation::Date date);

} // namespace CFNetwork::NTLM
