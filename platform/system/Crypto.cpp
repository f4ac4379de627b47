#include "platform/system/Crypto.h"

#include "platform/foundation/String.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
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
    output.setLength(size_t(written + finalWritten));
    return {Success, std::move(output)};
}

} // namespace System
