#include "platform/network/detail/NTLM.h"
#include "platform/system/Crypto.h"

#include <gtest/gtest.h>

using namespace CFNetwork;
using Foundation::Data;

namespace {

Data hex(std::string_view text)
{
    return System::Crypto::fromHex(text).value_or(Data());
}

// The example of the NTLM documentation's NTLMv2 section: user "User", domain "Domain",
// password "Password", server challenge 0123456789abcdef, client challenge aa..aa, time 0,
// and target information naming the domain "Domain" and the server "Server".
const char* const kTargetInfo = "02000c0044006f006d00610069006e00"
                                "01000c00530065007200760065007200"
                                "00000000";

NTLM::Challenge documentedChallenge()
{
    NTLM::Challenge challenge;
    challenge.flags = NTLM::NegotiateUnicode | NTLM::NegotiateNTLM | NTLM::NegotiateTargetInfo;
    challenge.serverChallenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    challenge.targetInfo = hex(kTargetInfo);
    return challenge;
}

// A challenge message as a server builds it: fixed part of 48 bytes, target name, target info.
Data challengeMessage(uint32_t flags, const Data& targetInfo)
{
    Data message = Data::fromString(std::string("NTLMSSP\0", 8));
    auto le = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            uint8_t b = uint8_t(value >> (8 * i));
            message.append(&b, 1);
        }
    };
    const Data name = hex("44006f006d00610069006e00");
    le(2, 4);
    le(name.length(), 2), le(name.length(), 2), le(48, 4);
    le(flags, 4);
    message.append(hex("0123456789abcdef"));
    le(0, 8);
    le(targetInfo.length(), 2), le(targetInfo.length(), 2), le(48 + name.length(), 4);
    message.append(name);
    message.append(targetInfo);
    return message;
}

uint64_t readLE(const Data& data, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(data.bytes()[at + size_t(i)]) << (8 * i);
    return value;
}

Data fieldOf(const Data& message, size_t at)
{
    return message.subdata(size_t(readLE(message, at + 4, 4)), size_t(readLE(message, at, 2)));
}

TEST(NTLMTest, ResponsesMatchTheDocumentedExample)
{
    Data key = NTLM::responseKey("User", "Password", "Domain");
    EXPECT_EQ(key.hexString(), "0c868a403bfd7a93a3001ef22ef02e3f");

    auto r = NTLM::responses(key, documentedChallenge(), hex("aaaaaaaaaaaaaaaa"), 0);
    EXPECT_EQ(r.lm.hexString(), "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
    EXPECT_EQ(r.nt.subdata(0, 16).hexString(), "68cd0ab851e51c96aabc927bebef6a1c");
    EXPECT_EQ(r.nt.subdata(16, r.nt.length() - 16).hexString(), std::string("0101000000000000"
                                                                            "0000000000000000"
                                                                            "aaaaaaaaaaaaaaaa"
                                                                            "00000000")
                                                                    .append(kTargetInfo)
                                                                    .append("00000000"));
    // The session key the documentation derives from the proof confirms the proof's key.
    EXPECT_EQ(System::Crypto::hmac(System::Crypto::Algorithm::MD5, key, r.nt.subdata(0, 16)).hexString(),
              "8de40ccadbc14a82f15cb0ad0de95ca3");
}

TEST(NTLMTest, TheServersTimeReplacesTheClientsAndEmptiesTheLMResponse)
{
    NTLM::Challenge challenge = documentedChallenge();
    // MsvAvTimestamp before the end of the list.
    challenge.targetInfo = hex("07000800"
                               "0102030405060708"
                               "00000000");
    challenge.timestamp = 0x0807060504030201ull;
    auto r = NTLM::responses(NTLM::responseKey("u", "p", "d"), challenge, hex("1111111111111111"), 42);
    EXPECT_EQ(r.lm, Data(std::vector<uint8_t>(24, 0)));
    EXPECT_EQ(r.nt.subdata(24, 8).hexString(), "0102030405060708");
    EXPECT_EQ(NTLM::fileTime(Foundation::Date(0)), 116444736000000000ull);
}

TEST(NTLMTest, ChallengeMessagesAreReadWithinTheirBounds)
{
    const uint32_t flags = NTLM::NegotiateUnicode | NTLM::NegotiateNTLM | NTLM::NegotiateTargetInfo;
    const Data targetInfo = hex(std::string("07000800"
                                            "0102030405060708")
                                    .append(kTargetInfo));
    auto challenge = NTLM::parseChallengeMessage(challengeMessage(flags, targetInfo));
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->flags, flags);
    EXPECT_EQ(Data(challenge->serverChallenge.data(), 8).hexString(), "0123456789abcdef");
    EXPECT_EQ(challenge->targetInfo, targetInfo);
    EXPECT_EQ(challenge->timestamp, 0x0807060504030201ull);

    auto withoutInfo =
        NTLM::parseChallengeMessage(challengeMessage(flags & ~NTLM::NegotiateTargetInfo, targetInfo));
    ASSERT_TRUE(withoutInfo);
    EXPECT_TRUE(withoutInfo->targetInfo.empty());
    EXPECT_FALSE(withoutInfo->timestamp);

    Data pointingOutside = challengeMessage(flags, targetInfo);
    pointingOutside.mutableBytes()[44] = 0xF0; // the target info's offset
    Data wrongType = challengeMessage(flags, targetInfo);
    wrongType.mutableBytes()[8] = 3;
    for (const Data& bad :
         {pointingOutside, wrongType, Data::fromString("NTLMSSP"), Data(), NTLM::negotiateMessage()})
        EXPECT_FALSE(NTLM::parseChallengeMessage(bad)) << bad.hexString();
}

TEST(NTLMTest, NegotiateAndAuthenticateMessagesCarryTheirFields)
{
    Data negotiate = NTLM::negotiateMessage();
    ASSERT_EQ(negotiate.length(), 32u);
    EXPECT_EQ(negotiate.subdata(0, 12).hexString(), "4e544c4d5353500001000000");
    EXPECT_EQ(readLE(negotiate, 12, 4), NTLM::ClientFlags);

    NTLM::Challenge challenge = documentedChallenge();
    auto r = NTLM::responses(NTLM::responseKey("User", "Password", "Domain"), challenge,
                             hex("aaaaaaaaaaaaaaaa"), 0);
    Data message = NTLM::authenticateMessage(challenge, r, "Domain", "Пользователь", "");
    EXPECT_EQ(message.subdata(0, 12).hexString(), "4e544c4d5353500003000000");
    EXPECT_EQ(fieldOf(message, 12), r.lm);
    EXPECT_EQ(fieldOf(message, 20), r.nt);
    EXPECT_EQ(fieldOf(message, 28).hexString(), "44006f006d00610069006e00");
    EXPECT_EQ(fieldOf(message, 36).length(), 24u) << "twelve UTF-16 units";
    EXPECT_EQ(fieldOf(message, 36).subdata(0, 2).hexString(), "1f04");
    EXPECT_TRUE(fieldOf(message, 44).empty());
    EXPECT_TRUE(fieldOf(message, 52).empty());
    uint32_t flags = uint32_t(readLE(message, 60, 4));
    EXPECT_TRUE(flags & NTLM::NegotiateUnicode);
    EXPECT_FALSE(flags & NTLM::NegotiateOEM);

    // A server that does not speak Unicode gets the texts as they are.
    challenge.flags &= ~NTLM::NegotiateUnicode;
    Data oem = NTLM::authenticateMessage(challenge, r, "D", "user", "");
    EXPECT_EQ(fieldOf(oem, 36).toString(), "user");
    EXPECT_TRUE(readLE(oem, 60, 4) & NTLM::NegotiateOEM);
}

} // namespace
