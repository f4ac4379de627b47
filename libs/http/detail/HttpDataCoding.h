// What the compressor and the decompressor share: their zlib stream's life, their code 11
// errors and the file-to-file loop that feeds a coder one 262,144-byte read at a time, so
// neither file is ever held in memory whole. Internal to the two coders.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct z_stream_s;

namespace HttpDataCoding {

inline constexpr size_t FileChunkLength = 262144;

// The zlib stream of a coder: opened with the coder's own set-up call (deflateInit2 or
// inflateInit2 with its settings) and ended once with its end call. Both answer zlib's code.
class ZStream {
public:
    ZStream();
    ~ZStream();
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    // May be read from any thread.
    bool isOpen() const { return m_open; }
    // Sets the stream up afresh, unless it is open already (Z_OK then).
    int open(int (*init)(z_stream_s&));
    // Ends an open stream (Z_OK when it is not open).
    int close(int (*end)(z_stream_s*));
    // Z_OK when a chunk of `length` bytes can be coded now; otherwise Z_STREAM_ERROR for a
    // stream that is not open, Z_BUF_ERROR for more than zlib's counts hold.
    int admit(size_t length) const;
    z_stream_s& get() { return *m_stream; }

private:
    std::unique_ptr<z_stream_s> m_stream;
    std::atomic<bool> m_open{false};
};

// Stores `value` where `error` points, when it points anywhere.
void setError(Foundation::ErrorPtr* error, Foundation::ErrorPtr value);

// An error of HttpRequestErrorDomain with code 11, the message as its description and, when
// given, the underlying error.
Foundation::ErrorPtr compressionError(std::string message, Foundation::ErrorPtr underlying = nullptr);

struct FileCoder {
    // "Compression" or "Decompression": the first word of every message.
    std::string_view operation;
    std::function<bool()> ready;
    // Codes one chunk; `last` says the chunk ends the source. Nothing with the error on failure.
    std::function<std::optional<Foundation::Data>(const uint8_t*, size_t, bool last, Foundation::ErrorPtr*)>
        code;
    // Ends the coder's stream: nothing, or the error of a stream that did not end cleanly.
    std::function<Foundation::ErrorPtr()> close;
};

// Codes the source file into the destination, which is created empty first (replacing what
// is there). On a failure the destination keeps what was written so far.
bool codeFile(const FileCoder& coder, const std::string& sourcePath, const std::string& destinationPath,
              Foundation::ErrorPtr* error);

} // namespace HttpDataCoding
