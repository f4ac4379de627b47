// Undoes a response's "Content-Encoding" as the URL loader receives the body piece by
// piece: gzip (also "x-gzip") and deflate (zlib-wrapped, or raw as some servers send it).
// Other encodings are not decoded here (forEncoding answers nothing and the body passes
// as it came).
#pragma once

#include "platform/foundation/Data.h"

#include <memory>
#include <optional>
#include <string_view>

namespace CFNetwork {

class HTTPContentDecoder {
public:
    enum class Kind { Gzip, Deflate };

    // A decoder for the header's value, or nothing for identity and unknown encodings.
    static std::unique_ptr<HTTPContentDecoder> forEncoding(std::string_view contentEncoding);

    ~HTTPContentDecoder();
    HTTPContentDecoder(const HTTPContentDecoder&) = delete;
    HTTPContentDecoder& operator=(const HTTPContentDecoder&) = delete;

    // The decoded bytes of the next piece; nothing when the bytes are not valid.
    std::optional<Foundation::Data> decode(const void* bytes, size_t length);
    // Whether the compressed stream reached its end.
    bool isFinished() const;

    explicit HTTPContentDecoder(Kind kind);

private:
    bool restartRaw();

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    Kind m_kind;
    bool m_sawInput = false;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace CFNetwork
