// Deflates request bodies into gzip format for the HTTP request library: all at once in
// memory (compressData) or from one file into another (compressDataFromFile). A compressor
// holds one zlib stream; chunks given to compressBytes form one gzip member, finished by the
// chunk given with shouldFinish. Every failure is an error of HttpRequestErrorDomain with
// code 11.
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

class HttpDataCompressor {
public:
    // A new compressor with its stream set up.
    static std::shared_ptr<HttpDataCompressor> compressor();

    HttpDataCompressor();
    // Closes a ready stream.
    ~HttpDataCompressor();
    HttpDataCompressor(const HttpDataCompressor&) = delete;
    HttpDataCompressor& operator=(const HttpDataCompressor&) = delete;

    // Whether the stream is set up and not yet closed; may be read from any thread.
    bool streamReady() const;
    // Nothing when ready already or set up now; else the error for zlib's answer.
    Foundation::ErrorPtr setupStream();
    // Nothing when not ready or closed cleanly; else the error for zlib's answer.
    Foundation::ErrorPtr closeStream();

    // Deflates one chunk, finishing the gzip member with it when asked: the bytes this call
    // produced; nothing without an error for an empty chunk; nothing with the error when
    // zlib fails.
    std::optional<Foundation::Data> compressBytes(const uint8_t* bytes, size_t length,
                                                  Foundation::ErrorPtr* error, bool shouldFinish);

    // The data as one whole gzip member; nothing without an error for empty data.
    static std::optional<Foundation::Data> compressData(const Foundation::Data& data,
                                                        Foundation::ErrorPtr* error = nullptr);
    // Compresses the source file into the destination, created empty first; the chunk that
    // ends the source finishes the member. A failure leaves the destination with what was
    // written.
    static bool compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                     Foundation::ErrorPtr* error = nullptr);

    // "Compression of data failed with code %i" with zlib's answer.
    static Foundation::ErrorPtr deflateErrorWithCode(int code);

private:
    std::unique_ptr<HttpDataCoding::ZStream> m_zStream;
};
