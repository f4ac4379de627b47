// Undoes a response's "Content-Encoding" as the URL loader receives the body piece by
// piece: gzip (also "x-gzip") and deflate (zlib-wrapped, or raw as some servers send it).
// Other encodings are not decoded here (forEncoding answers nothing and the body passes
// as it came).
#pragma once

#include "platform/foundation/Data.h"

#include <memory>
#include <optional>
#include <string>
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
    void forgetHead();

    // How much of a "deflate" body is kept, before its first output, to be read again as raw
    // deflate data; a body that gives nothing for longer is taken as wrapped.
    static constexpr size_t MaximumHeadLength = 64 * 1024;

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    // Whether a "deflate" body may still turn out to lack its zlib wrapper, and the bytes
    // read so far, to be read again if it does.
    bool m_mayBeRaw;
    std::string m_head;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace CFNetwork
