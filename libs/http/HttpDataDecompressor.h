// Inflates gzip- or zlib-encoded response bodies for the HTTP request library, in one of
// three ways: piece by piece while a response arrives (one decompressor per response, made
// with decompressor() and fed every network read through uncompressBytes; each call answers
// only what that call produced), all at once in memory (uncompressData), or from one file
// into another (uncompressDataFromFile).
//
// A body is whole only when its stream reached the end marker: closeStream answers an error
// for a stream that was fed but stopped short of it, so a request that inflates on the fly
// closes its decompressor when the body is complete and fails with that error. Every failure
// is an error of HttpRequestErrorDomain with code 11.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace HttpDataCoding {
class ZStream;
}

class HttpDataDecompressor {
public:
    // A new decompressor with its stream set up.
    static std::shared_ptr<HttpDataDecompressor> decompressor();

    HttpDataDecompressor();
    // Closes a ready stream.
    ~HttpDataDecompressor();
    HttpDataDecompressor(const HttpDataDecompressor&) = delete;
    HttpDataDecompressor& operator=(const HttpDataDecompressor&) = delete;

    // Whether the stream is set up and not yet closed; may be read from any thread.
    bool streamReady() const;
    // Nothing when ready already or set up now; else the error for zlib's answer.
    Foundation::ErrorPtr setupStream();
    // Nothing when not ready or closed cleanly; else the error for zlib's answer, or for a
    // stream that was fed but never reached its end marker.
    Foundation::ErrorPtr closeStream();

    // Inflates one chunk: the bytes this call produced (possibly none while a header is
    // still arriving); nothing without an error for an empty chunk; nothing with the error
    // when zlib fails.
    std::optional<Foundation::Data> uncompressBytes(const uint8_t* bytes, size_t length,
                                                    Foundation::ErrorPtr* error = nullptr);

    // The whole body inflated; nothing with the error when it is corrupt or cut short,
    // nothing without an error when it is empty.
    static std::optional<Foundation::Data> uncompressData(const Foundation::Data& data,
                                                          Foundation::ErrorPtr* error = nullptr);
    // Inflates the source file into the destination, created empty first; a failure leaves
    // the destination with what was written.
    static bool uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                       Foundation::ErrorPtr* error = nullptr);

    // "Decompression of data failed with code %i" with zlib's answer.
    static Foundation::ErrorPtr inflateErrorWithCode(int code);

private:
    std::unique_ptr<HttpDataCoding::ZStream> m_zStream;
    // Whether any input reached the stream, and whether the stream's end marker was seen.
    bool m_fed = false;
    bool m_ended = false;
};
