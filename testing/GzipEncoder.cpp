#include "testing/GzipEncoder.h"

#include "platform/foundation/Exception.h"

#include <zlib.h>

namespace Testing {

struct GzipEncoder::Stream {
    z_stream z{};
};

GzipEncoder::GzipEncoder() : m_stream(std::make_unique<Stream>())
{
    // 15 + 16: the largest window, with a gzip header and trailer instead of zlib's.
    if (deflateInit2(&m_stream->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Foundation::Exception("GzipEncoderFailure", "deflateInit2 failed");
}

GzipEncoder::~GzipEncoder()
{
    deflateEnd(&m_stream->z);
}

std::string GzipEncoder::compress(std::string_view data)
{
    GzipEncoder encoder;
    std::string out = encoder.update(data);
    out += encoder.finish();
    return out;
}

std::string GzipEncoder::update(std::string_view data)
{
    return run(data, Z_NO_FLUSH);
}

std::string GzipEncoder::finish()
{
    return run({}, Z_FINISH);
}

std::string GzipEncoder::run(std::string_view data, int flush)
{
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[32 * 1024];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        int result = deflate(&z, flush);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw Foundation::Exception("GzipEncoderFailure", "deflate failed");
        if (z.avail_out != 0 && (flush != Z_FINISH || result == Z_BUF_ERROR))
            break;
    }
    return out;
}

} // namespace Testing
