#include "platform/network/HTTPContentDecoder.h"

#include "platform/foundation/String.h"

#include <string>
#include <zlib.h>

namespace CFNetwork {

struct HTTPContentDecoder::Stream {
    z_stream z{};
    bool initialised = false;

    bool init(int windowBits)
    {
        end();
        z = z_stream{};
        initialised = inflateInit2(&z, windowBits) == Z_OK;
        return initialised;
    }
    void end()
    {
        if (initialised)
            inflateEnd(&z);
        initialised = false;
    }
    ~Stream() { end(); }
};

namespace {

std::string trimmed(std::string_view text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return Foundation::asciiLowercase(text.substr(begin, end - begin + 1));
}

} // namespace

std::unique_ptr<HTTPContentDecoder> HTTPContentDecoder::forEncoding(std::string_view contentEncoding)
{
    std::string encoding = trimmed(contentEncoding);
    std::unique_ptr<HTTPContentDecoder> decoder;
    if (encoding == "gzip" || encoding == "x-gzip")
        decoder = std::make_unique<HTTPContentDecoder>(Kind::Gzip);
    else if (encoding == "deflate")
        decoder = std::make_unique<HTTPContentDecoder>(Kind::Deflate);
    return decoder;
}

HTTPContentDecoder::HTTPContentDecoder(Kind kind)
    : m_stream(std::make_unique<Stream>()), m_mayBeRaw(kind == Kind::Deflate)
{
    // 16 + MAX_WBITS reads a gzip wrapper; MAX_WBITS a zlib one.
    m_stream->init(kind == Kind::Gzip ? 16 + MAX_WBITS : MAX_WBITS);
}

HTTPContentDecoder::~HTTPContentDecoder() = default;

bool HTTPContentDecoder::restartRaw()
{
    return m_stream->init(-MAX_WBITS);
}

void HTTPContentDecoder::forgetHead()
{
    m_mayBeRaw = false;
    m_head = std::string();
}

bool HTTPContentDecoder::isFinished() const
{
    return m_finished;
}

std::optional<Foundation::Data> HTTPContentDecoder::decode(const void* bytes, size_t length)
{
    Foundation::Data out;
    if (m_failed || !m_stream->initialised)
        return std::nullopt;
    if (m_finished || length == 0)
        return out;
    // Until "deflate" has produced output it may still turn out to lack the zlib wrapper, which
    // shows only once its first two bytes have arrived, so the bytes so far are kept to be read
    // again as raw deflate data.
    if (m_mayBeRaw && m_head.size() + length > MaximumHeadLength)
        forgetHead();
    if (m_mayBeRaw)
        m_head.append(static_cast<const char*>(bytes), length);
    z_stream& z = m_stream->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    z.avail_in = static_cast<uInt>(length);
    unsigned char buffer[32 * 1024];
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_DATA_ERROR && m_mayBeRaw && out.empty()) {
            // "deflate" without the zlib wrapper: start again reading raw deflate data.
            m_mayBeRaw = false;
            if (!restartRaw()) {
                m_failed = true;
                return std::nullopt;
            }
            z.next_in = reinterpret_cast<Bytef*>(m_head.data());
            z.avail_in = static_cast<uInt>(m_head.size());
            continue;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            m_failed = true;
            return std::nullopt;
        }
        out.append(buffer, sizeof buffer - z.avail_out);
        if (result == Z_STREAM_END)
            m_finished = true;
        else if (result == Z_BUF_ERROR && z.avail_out != 0)
            break;
    } while (!m_finished && (z.avail_in > 0 || z.avail_out == 0));
    if (!out.empty() || !m_mayBeRaw)
        forgetHead();
    return out;
}

} // namespace CFNetwork
