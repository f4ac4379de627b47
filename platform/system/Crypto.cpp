#include "platform/system/Crypto.h"

#include "platform/foundation/String.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <cstring>
#include <memory>

namespace System {

void Crypto::initializeLibrary()
{
    static const bool done = [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        return true;
    }();
    (void)done;
}

namespace {

const EVP_MD* digestFor(Crypto::Algorithm algorithm)
{
    switch (algorithm) {
    case Crypto::Algorithm::MD5:
        return EVP_md5();
    case Crypto::Algorithm::SHA1:
        return EVP_sha1();
    case Crypto::Algorithm::SHA256:
        return EVP_sha256();
    }
    return EVP_sha1();
}

const char* digestName(Crypto::Algorithm algorithm)
{
    switch (algorithm) {
    case Crypto::Algorithm::MD5:
        return "MD5";
    case Crypto::Algorithm::SHA1:
        return "SHA1";
    case Crypto::Algorithm::SHA256:
        return "SHA256";
    }
    return "SHA1";
}

const EVP_CIPHER* cipherFor(size_t keyLength, bool ecb)
{
    switch (keyLength) {
    case 16:
        return ecb ? EVP_aes_128_ecb() : EVP_aes_128_cbc();
    case 24:
        return ecb ? EVP_aes_192_ecb() : EVP_aes_192_cbc();
    case 32:
        return ecb ? EVP_aes_256_ecb() : EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

Foundation::Data Crypto::digest(Algorithm algorithm, const void* bytes, size_t length)
{
    initializeLibrary();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    static const unsigned char s_empty = 0;
    if (!EVP_Digest(length ? bytes : &s_empty, length, out, &outLength, digestFor(algorithm), nullptr))
        return {};
    return Foundation::Data(out, outLength);
}

Foundation::Data Crypto::hmac(Algorithm algorithm, const Foundation::Data& key, const Foundation::Data& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t outLength = 0;
    static const unsigned char s_empty = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, digestName(algorithm), nullptr,
                   key.empty() ? &s_empty : key.bytes(), key.length(), data.empty() ? &s_empty : data.bytes(),
                   data.length(), out, sizeof out, &outLength))
        return {};
    return Foundation::Data(out, outLength);
}

namespace {

uint32_t rotateLeft(uint32_t value, int bits)
{
    return value << bits | value >> (32 - bits);
}

// One 64-byte block of RFC 1320: three rounds of sixteen steps over the block's words.
void md4Block(uint32_t state[4], const uint8_t* block)
{
    uint32_t x[16];
    for (size_t i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    auto f = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
    auto g = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
    auto h = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
    static constexpr int roundOneShifts[4] = {3, 7, 11, 19};
    static constexpr int roundTwoShifts[4] = {3, 5, 9, 13};
    static constexpr int roundThreeShifts[4] = {3, 9, 11, 15};
    static constexpr int roundThreeOrder[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    // Each step updates the next of a, d, c, b in turn.
    auto step = [&](int i, uint32_t mixed, uint32_t word, uint32_t constant, int shift) {
        uint32_t* target[4] = {&a, &d, &c, &b};
        uint32_t& v = *target[i % 4];
        v = rotateLeft(v + mixed + word + constant, shift);
    };
    auto args = [&](int i) {
        switch (i % 4) {
        case 0:
            return std::array<uint32_t, 3>{b, c, d};
        case 1:
            return std::array<uint32_t, 3>{a, b, c};
        case 2:
            return std::array<uint32_t, 3>{d, a, b};
        default:
            return std::array<uint32_t, 3>{c, d, a};
        }
    };
    for (int i = 0; i < 16; ++i) {
        auto [p, q, r] = args(i);
        step(i, f(p, q, r), x[i], 0, roundOneShifts[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        auto [p, q, r] = args(i);
        step(i, g(p, q, r), x[(i % 4) * 4 + i / 4], 0x5A827999u, roundTwoShifts[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        auto [p, q, r] = args(i);
        step(i, h(p, q, r), x[roundThreeOrder[i]], 0x6ED9EBA1u, roundThreeShifts[i % 4]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

Foundation::Data Crypto::md4(const Foundation::Data& data)
{
    uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    const size_t whole = data.length() / 64 * 64;
    for (size_t at = 0; at < whole; at += 64)
        md4Block(state, data.bytes() + at);
    // The rest, a 1 bit, zeros up to 56 bytes into a block, and the length in bits.
    uint8_t tail[128] = {};
    const size_t rest = data.length() - whole;
    if (rest)
        std::memcpy(tail, data.bytes() + whole, rest);
    tail[rest] = 0x80;
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(data.length()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + i] = uint8_t(bits >> (8 * i));
    for (size_t at = 0; at < tailLength; at += 64)
        md4Block(state, tail + at);
    uint8_t out[16];
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(state[i / 4] >> (8 * (i % 4)));
    return Foundation::Data(out, sizeof out);
}

std::optional<Foundation::Data> Crypto::fromHex(std::string_view text)
{
    Foundation::Data result;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int digit = Foundation::hexDigitValue(char(c));
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            uint8_t byte = uint8_t(high << 4 | digit);
            result.append(&byte, 1);
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return result;
}

Crypto::Result Crypto::aesCrypt(Operation operation, const Foundation::Data& key,
                                const std::optional<Foundation::Data>& iv, const Foundation::Data& input,
                                bool pkcs7Padding, bool ecb, std::optional<size_t> outputCapacity)
{
    const EVP_CIPHER* cipher = cipherFor(key.length(), ecb);
    if (!cipher || (iv && !ecb && iv->length() != AESBlockSize))
        return {ParamError, {}};

    const bool encrypt = operation == Operation::Encrypt;
    const bool wholeBlocks = input.length() % AESBlockSize == 0;
    if (!wholeBlocks && (!encrypt || !pkcs7Padding))
        return {AlignmentError, {}};
    // Encrypting with padding always adds at least one byte, up to a whole block.
    const size_t needed =
        encrypt && pkcs7Padding ? (input.length() / AESBlockSize + 1) * AESBlockSize : input.length();
    if (outputCapacity && *outputCapacity < needed)
        return {BufferTooSmall, {}};

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context)
        return {MemoryFailure, {}};
    static const unsigned char s_zeroIV[AESBlockSize] = {};
    const unsigned char* ivBytes = iv && !ecb ? iv->bytes() : s_zeroIV;
    if (!EVP_CipherInit_ex(context.get(), cipher, nullptr, key.bytes(), ivBytes, encrypt ? 1 : 0))
        return {ParamError, {}};
    EVP_CIPHER_CTX_set_padding(context.get(), pkcs7Padding ? 1 : 0);

    Foundation::Data output;
    output.setLength(needed + AESBlockSize);
    int written = 0;
    int finalWritten = 0;
    if (!input.empty() &&
        !EVP_CipherUpdate(context.get(), output.mutableBytes(), &written, input.bytes(), int(input.length())))
        return {DecodeError, {}};
    if (!EVP_CipherFinal_ex(context.get(), output.mutableBytes() + written, &finalWritten))
        return {DecodeError, {}};
    output.setLength(size_t(written) + size_t(finalWritten));
    return {Success, std::move(output)};
}

} // namespace System
