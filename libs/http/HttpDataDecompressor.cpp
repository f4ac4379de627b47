#include "libs/http/HttpDataDecompressor.h"

#include "libs/http/detail/HttpDataCoding.h"
#include "platform/foundation/Format.h"

#include <zlib.h>

#include <climits>

using namespace Foundation;

namespace {

// A 32 KB window; adding 32 detects a gzip or a zlib header by itself.
constexpr int InflateWindowBits = 15 + 32;

} // namespace

std::shared_ptr<HttpDataDecompressor> HttpDataDecompressor::decompressor()
{
    auto decompressor = std::make_shared<HttpDataDecompressor>();
    decompressor->setupStream();
    return decompressor;
}

HttpDataDecompressor::HttpDataDecompressor() : m_zStream(std::make_unique<HttpDataCoding::ZStream>()) {}

HttpDataDecompressor::~HttpDataDecompressor()
{
    closeStream();
}

bool HttpDataDecompressor::streamReady() const
{
    return m_zStream->isOpen();
}

ErrorPtr HttpDataDecompressor::setupStream()
{
    if (m_zStream->isOpen())
        return nullptr;
    int status = m_zStream->open([](z_stream& stream) { return inflateInit2(&stream, InflateWindowBits); });
    if (status != Z_OK)
        return inflateErrorWithCode(status);
    m_fed = false;
    m_ended = false;
    return nullptr;
}

ErrorPtr HttpDataDecompressor::closeStream()
{
    if (!m_zStream->isOpen())
        return nullptr;
    int status = m_zStream->close(inflateEnd);
    if (status != Z_OK)
        return inflateErrorWithCode(status);
    // zlib would answer Z_BUF_ERROR when asked to finish such a stream.
    if (m_fed && !m_ended)
        return inflateErrorWithCode(Z_BUF_ERROR);
    return nullptr;
}

std::optional<Data> HttpDataDecompressor::uncompressBytes(const uint8_t* bytes, size_t length,
                                                          ErrorPtr* error)
{
    if (length == 0)
        return std::nullopt;
    if (int refused = m_zStream->admit(length); refused != Z_OK) {
        HttpDataCoding::setError(error, inflateErrorWithCode(refused));
        return std::nullopt;
    }
    m_fed = true;

    size_t halfLength = length / 2;
    size_t growStep = halfLength > 0 ? halfLength : 64;
    Data output;
    output.setLength(length + halfLength);

    z_stream& stream = m_zStream->get();
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = uInt(length);
    stream.avail_out = 0;
    uLong startMark = stream.total_out;

    // Inflation goes on while input remains and also after a call that filled the buffer:
    // zlib may still hold output for input it has already taken.
    while (stream.avail_in != 0 || stream.avail_out == 0) {
        size_t written = stream.total_out - startMark;
        if (written >= output.length())
            output.setLength(output.length() + growStep);
        size_t space = std::min<size_t>(output.length() - written, UINT_MAX);
        stream.next_out = output.mutableBytes() + written;
        stream.avail_out = uInt(space);
        int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        // No progress with all input taken: the held output is out, the rest needs more input.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
        if (status != Z_OK) {
            HttpDataCoding::setError(error, inflateErrorWithCode(status));
            return std::nullopt;
        }
    }
    output.setLength(stream.total_out - startMark);
    return output;
}

std::optional<Data> HttpDataDecompressor::uncompressData(const Data& data, ErrorPtr* error)
{
    auto decompressor = HttpDataDecompressor::decompressor();
    auto result = decompressor->uncompressBytes(data.bytes(), data.length(), error);
    ErrorPtr closeError = decompressor->closeStream();
    if (result && closeError) {
        HttpDataCoding::setError(error, closeError);
        return std::nullopt;
    }
    return result;
}

bool HttpDataDecompressor::uncompressDataFromFile(const std::string& sourcePath,
                                                  const std::string& destinationPath, ErrorPtr* error)
{
    auto decompressor = HttpDataDecompressor::decompressor();
    HttpDataCoding::FileCoder coder{
        "Decompression",
        [&] { return decompressor->streamReady(); },
        [&](const uint8_t* bytes, size_t length, bool, ErrorPtr* codingError) {
            return decompressor->uncompressBytes(bytes, length, codingError);
        },
        [&] { return decompressor->closeStream(); },
    };
    return HttpDataCoding::codeFile(coder, sourcePath, destinationPath, error);
}

ErrorPtr HttpDataDecompressor::inflateErrorWithCode(int code)
{
    return HttpDataCoding::compressionError(format("Decompression of data failed with code %i", code));
}
