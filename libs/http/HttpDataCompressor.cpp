#include "libs/http/HttpDataCompressor.h"

#include "libs/http/detail/HttpDataCoding.h"
#include "platform/foundation/Format.h"

#include <zlib.h>

#include <climits>

using namespace Foundation;

namespace {

// A 32 KB window; adding 16 writes a gzip header and trailer instead of zlib's.
constexpr int DeflateWindowBits = 15 + 16;
constexpr int DeflateMemoryLevel = 8;

} // namespace

std::shared_ptr<HttpDataCompressor> HttpDataCompressor::compressor()
{
    auto compressor = std::make_shared<HttpDataCompressor>();
    compressor->setupStream();
    return compressor;
}

HttpDataCompressor::HttpDataCompressor() : m_zStream(std::make_unique<HttpDataCoding::ZStream>()) {}

HttpDataCompressor::~HttpDataCompressor()
{
    closeStream();
}

bool HttpDataCompressor::streamReady() const
{
    return m_zStream->isOpen();
}

ErrorPtr HttpDataCompressor::setupStream()
{
    int status = m_zStream->open([](z_stream& stream) {
        return deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, DeflateWindowBits, DeflateMemoryLevel,
                            Z_DEFAULT_STRATEGY);
    });
    return status == Z_OK ? nullptr : deflateErrorWithCode(status);
}

ErrorPtr HttpDataCompressor::closeStream()
{
    // A stream ended before its member was finished answers Z_DATA_ERROR.
    int status = m_zStream->close(deflateEnd);
    return status == Z_OK ? nullptr : deflateErrorWithCode(status);
}

std::optional<Data> HttpDataCompressor::compressBytes(const uint8_t* bytes, size_t length, ErrorPtr* error,
                                                      bool shouldFinish)
{
    if (length == 0)
        return std::nullopt;
    if (int refused = m_zStream->admit(length); refused != Z_OK) {
        HttpDataCoding::setError(error, deflateErrorWithCode(refused));
        return std::nullopt;
    }

    size_t halfLength = length / 2;
    size_t growStep = halfLength > 0 ? halfLength : 64;
    Data output;
    output.setLength(halfLength);

    z_stream& stream = m_zStream->get();
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = uInt(length);
    stream.avail_out = 0;
    uLong startMark = stream.total_out;

    // deflate leaves output space free only once it has taken all input (and, when
    // finishing, written the trailer).
    while (stream.avail_out == 0) {
        size_t written = stream.total_out - startMark;
        if (written >= output.length())
            output.setLength(output.length() + growStep);
        size_t space = std::min<size_t>(output.length() - written, UINT_MAX);
        stream.next_out = output.mutableBytes() + written;
        stream.avail_out = uInt(space);
        int status = deflate(&stream, shouldFinish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK) {
            HttpDataCoding::setError(error, deflateErrorWithCode(status));
            return std::nullopt;
        }
    }
    output.setLength(stream.total_out - startMark);
    return output;
}

std::optional<Data> HttpDataCompressor::compressData(const Data& data, ErrorPtr* error)
{
    auto compressor = HttpDataCompressor::compressor();
    return compressor->compressBytes(data.bytes(), data.length(), error, true);
}

bool HttpDataCompressor::compressDataFromFile(const std::string& sourcePath,
                                              const std::string& destinationPath, ErrorPtr* error)
{
    auto compressor = HttpDataCompressor::compressor();
    HttpDataCoding::FileCoder coder{
        "Compression",
        [&] { return compressor->streamReady(); },
        [&](const uint8_t* bytes, size_t length, bool last, ErrorPtr* codingError) {
            return compressor->compressBytes(bytes, length, codingError, last);
        },
        [&] { return compressor->closeStream(); },
    };
    return HttpDataCoding::codeFile(coder, sourcePath, destinationPath, error);
}

ErrorPtr HttpDataCompressor::deflateErrorWithCode(int code)
{
    return HttpDataCoding::compressionError(format("Compression of data failed with code %i", code));
}
