#include "platform/system/Crypto.h"

#include <gtest/gtest.h>

using namespace System;
using Foundation::Data;

namespace {

Data hex(std::string_view text)
{
    auto data = Crypto::fromHex(text);
    EXPECT_TRUE(data.has_value()) << text;
    return data.value_or(Data());
}

Data repeated(uint8_t byte, size_t count)
{
    return Data(std::vector<uint8_t>(count, byte));
}

} // namespace

TEST(SystemCrypto, DigestKnownVectors)
{
    struct Case {
        Crypto::Algorithm algorithm;
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Crypto::Algorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {Crypto::Algorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {Crypto::Algorithm::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {Crypto::Algorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Crypto::Algorithm::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {Crypto::Algorithm::SHA256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Crypto::digest(c.algorithm, Data::fromString(c.input)).hexString(), c.expected);
    }
    EXPECT_EQ(Crypto::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::sha1(std::string_view("abc")).length(), 20u);
}

TEST(SystemCrypto, Md4KnownVectors)
{
    // RFC 1320's test suite, and lengths around the padding boundary of a block.
    const std::pair<std::string, std::string> cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
        {std::string(55, 'x'), "92f32bb82c95ad10e8f87ae58ab06807"},
        {std::string(56, 'x'), "374d5f08103b7092c83b4626ebceffab"},
        {std::string(64, 'x'), "b1abf956a5ae6f3221e5fe85e300fbb0"},
        {std::string(120, 'x'), "d8f9adfc41ec43552619606c70cfd287"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Crypto::md4(Data::fromString(input)).hexString(), expected) << input;
    // The NT hash of "Password" (UTF-16LE), as the NTLM documentation gives it.
    EXPECT_EQ(Crypto::md4(hex("500061007300730077006f0072006400")).hexString(),
              "a4f49c406510bdcab6824ee7c30fd852");
}

TEST(SystemCrypto, HmacKnownVectors)
{
    // RFC 2202 test cases 1 and 2; RFC 4231 test case 2.
    EXPECT_EQ(
        Crypto::hmac(Crypto::Algorithm::MD5, repeated(0x0b, 16), Data::fromString("Hi There")).hexString(),
        "9294727a3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(
        Crypto::hmac(Crypto::Algorithm::SHA1, repeated(0x0b, 20), Data::fromString("Hi There")).hexString(),
        "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(Crypto::hmac(Crypto::Algorithm::SHA1, Data::fromString("Jefe"),
                           Data::fromString("what do ya want for nothing?"))
                  .hexString(),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(Crypto::hmac(Crypto::Algorithm::SHA256, Data::fromString("Jefe"),
                           Data::fromString("what do ya want for nothing?"))
                  .hexString(),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(SystemCrypto, AesKnownAnswers)
{
    // NIST SP 800-38A, F.1.1 (ECB) and F.2.1 (CBC), first block, AES-128.
    const Data key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const Data plain = hex("6bc1bee22e409f96e93d7e117393172a");
    auto cbc = Crypto::aesCrypt(Crypto::Operation::Encrypt, key, hex("000102030405060708090a0b0c0d0e0f"),
                                plain, false);
    ASSERT_TRUE(cbc.ok());
    EXPECT_EQ(cbc.data.hexString(), "7649abac8119b246cee98e9b12e9197d");
    auto ecb = Crypto::aesCrypt(Crypto::Operation::Encrypt, key, std::nullopt, plain, false, true);
    ASSERT_TRUE(ecb.ok());
    EXPECT_EQ(ecb.data.hexString(), "3ad77bb40d7a3660a89ecaf32466ef97");

    // No IV means zeros: in CBC the first block then equals ECB.
    EXPECT_EQ(Crypto::aesCrypt(Crypto::Operation::Encrypt, key, std::nullopt, plain, false).data, ecb.data);
}

TEST(SystemCrypto, AesRoundTripWithPaddingInTheCallersBuffer)
{
    // The identifier store's use: AES-128-CBC, zero IV, PKCS#7, output buffer input + 16.
    const Data key = Crypto::sha1(std::string_view("com.example.appKey")).subdata(0, 16);
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 36u}) {
        SCOPED_TRACE(length);
        Data plain = repeated(0x5A, length);
        auto encrypted = Crypto::aesCrypt(Crypto::Operation::Encrypt, key, std::nullopt, plain, true, false,
                                          length + Crypto::AESBlockSize);
        ASSERT_TRUE(encrypted.ok());
        EXPECT_EQ(encrypted.data.length(), (length / 16 + 1) * 16);
        auto decrypted = Crypto::aesCrypt(Crypto::Operation::Decrypt, key, std::nullopt, encrypted.data, true,
                                          false, encrypted.data.length() + Crypto::AESBlockSize);
        ASSERT_TRUE(decrypted.ok());
        EXPECT_EQ(decrypted.data, plain);
    }
    auto key256 = Crypto::aesCrypt(Crypto::Operation::Encrypt, repeated(1, 32), repeated(2, 16),
                                   Data::fromString("Серия"), true);
    ASSERT_TRUE(key256.ok());
    EXPECT_EQ(
        Crypto::aesCrypt(Crypto::Operation::Decrypt, repeated(1, 32), repeated(2, 16), key256.data, true)
            .data.toString(),
        "Серия");
}

TEST(SystemCrypto, AesFailuresAnswerTheLibrarysStatus)
{
    const Data key = repeated(7, 16);
    // A whole block whose last byte (0x00) is no valid padding.
    auto unpadded = Crypto::aesCrypt(Crypto::Operation::Encrypt, key, std::nullopt, repeated(0, 16), false);
    ASSERT_TRUE(unpadded.ok());

    struct Case {
        const char* what;
        Crypto::Result result;
        Crypto::Status expected;
    };
    const std::vector<Case> cases = {
        {"wrong padding",
         Crypto::aesCrypt(Crypto::Operation::Decrypt, key, std::nullopt, unpadded.data, true),
         Crypto::DecodeError},
        {"nothing to decrypt", Crypto::aesCrypt(Crypto::Operation::Decrypt, key, std::nullopt, Data(), true),
         Crypto::DecodeError},
        {"partial block without padding",
         Crypto::aesCrypt(Crypto::Operation::Encrypt, key, std::nullopt, repeated(1, 15), false),
         Crypto::AlignmentError},
        {"partial block to decrypt",
         Crypto::aesCrypt(Crypto::Operation::Decrypt, key, std::nullopt, repeated(1, 17), true),
         Crypto::AlignmentError},
        {"key of 10 bytes",
         Crypto::aesCrypt(Crypto::Operation::Encrypt, repeated(1, 10), std::nullopt, repeated(1, 16), true),
         Crypto::ParamError},
        {"IV of 8 bytes",
         Crypto::aesCrypt(Crypto::Operation::Encrypt, key, repeated(1, 8), repeated(1, 16), true),
         Crypto::ParamError},
        {"buffer one block short",
         Crypto::aesCrypt(Crypto::Operation::Encrypt, key, std::nullopt, repeated(1, 16), true, false, 16),
         Crypto::BufferTooSmall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.status, c.expected);
        EXPECT_TRUE(c.result.data.empty());
    }
    EXPECT_EQ(Crypto::ParamError, -4300);
    EXPECT_EQ(Crypto::DecodeError, -4304);
    EXPECT_EQ(Crypto::AlignmentError, -4303);
}

TEST(SystemCrypto, HexParsing)
{
    EXPECT_EQ(Crypto::fromHex("00 ff\nA0"), Data(std::vector<uint8_t>{0x00, 0xFF, 0xA0}));
    EXPECT_FALSE(Crypto::fromHex("abc").has_value());
    EXPECT_FALSE(Crypto::fromHex("zz").has_value());
}
