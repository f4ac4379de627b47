// Digests, keyed digests and AES as the phone's crypto library offers them: file and cache
// names (MD5 text), device identifiers (SHA-1 of the hardware address), the agent's
// identifier store (AES-128-CBC under a SHA-1-derived key). AES answers the library's
// status codes, because callers branch on them (a failed decryption means "start over").
#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace System {

class Crypto {
public:
    enum class Algorithm { MD5, SHA1, SHA256 };
    enum class Operation { Encrypt, Decrypt };

    // The crypto library's status codes.
    enum Status : int32_t {
        Success = 0,
        ParamError = -4300,
        BufferTooSmall = -4301,
        MemoryFailure = -4302,
        AlignmentError = -4303,
        DecodeError = -4304,
    };

    struct Result {
        Status status = Success;
        Foundation::Data data;
        bool ok() const { return status == Success; }
    };

    static constexpr size_t AESBlockSize = 16;

    // Initialises the crypto library without its exit-time clean-up: worker threads (the
    // network thread, TLS through the transfer engine) may still use it while the process
    // exits, and a library torn down under them crashes. Call it first thing in main; every
    // digest also calls it, which helps only when nothing used the library before.
    static void initializeLibrary();

    static Foundation::Data digest(Algorithm algorithm, const void* bytes, size_t length);
    static Foundation::Data digest(Algorithm algorithm, const Foundation::Data& data)
    {
        return digest(algorithm, data.bytes(), data.length());
    }
    static Foundation::Data md5(const Foundation::Data& data) { return digest(Algorithm::MD5, data); }
    static Foundation::Data md5(std::string_view text)
    {
        return digest(Algorithm::MD5, text.data(), text.size());
    }
    static Foundation::Data sha1(const Foundation::Data& data) { return digest(Algorithm::SHA1, data); }
    static Foundation::Data sha1(std::string_view text)
    {
        return digest(Algorithm::SHA1, text.data(), text.size());
    }
    static Foundation::Data sha256(const Foundation::Data& data) { return digest(Algorithm::SHA256, data); }
    static Foundation::Data sha256(std::string_view text)
    {
        return digest(Algorithm::SHA256, text.data(), text.size());
    }

    static Foundation::Data hmac(Algorithm algorithm, const Foundation::Data& key,
                                 const Foundation::Data& data);
    // MD4 (RFC 1320), which NTLM hashes passwords with. The crypto library keeps it among
    // its legacy algorithms, which are not loaded, so it is computed here.
    static Foundation::Data md4(const Foundation::Data& data);

    // Lower-case hex of the digest of the text's bytes ("stringFromMD5" and friends).
    static std::string md5Hex(std::string_view text) { return md5(text).hexString(); }
    static std::string sha1Hex(std::string_view text) { return sha1(text).hexString(); }
    // Upper- or lower-case hex digits, whitespace ignored; nothing for anything else or an
    // odd count.
    static std::optional<Foundation::Data> fromHex(std::string_view text);

    // AES in CBC mode (or ECB), with PKCS#7 padding or none. The key has 16, 24 or 32 bytes;
    // the IV 16 bytes, nothing meaning zeros (ignored in ECB). `outputCapacity` is the
    // caller's buffer size, when it has one: less than the output needs gives
    // BufferTooSmall. Input that is not whole blocks where padding cannot fix it gives
    // AlignmentError; a decryption whose padding is wrong gives DecodeError. Only Success
    // comes with data.
    static Result aesCrypt(Operation operation, const Foundation::Data& key,
                           const std::optional<Foundation::Data>& iv, const Foundation::Data& input,
                           bool pkcs7Padding, bool ecb = false,
                           std::optional<size_t> outputCapacity = std::nullopt);
};

} // namespace System
