#include "platform/network/HTTPContentDecoder.h"

#include "platform/network/HeaderFieldNames.h"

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
    return Foundation::HeaderFieldNames::lowercased(text.substr(begin, end - begin + 1));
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

HTTPContentDecoder::HTTPContentDecoder(Kind kind) : m_stream(std::make_unique<Stream>()), m_kind(kind)
{
    // 16 + MAX_WBITS reads a gzip wrapper; MAX_WBITS a zlib one.
    m_stream->init(kind == Kind::Gzip ? 16 + MAX_WBITS : MAX_WBITS);
}

HTTPContentDecoder::~HTTPContentDecoder() = default;

bool HTTPContentDecoder::restartRaw()
{
    return m_stream->init(-MAX_WBITS);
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
    bool first = !m_sawInput;
    m_sawInput = true;
    z_stream& z = m_stream->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    z.avail_in = static_cast<uInt>(length);
    unsigned char buffer[32 * 1024];
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_DATA_ERROR && first && m_kind == Kind::Deflate && out.empty()) {
            // "deflate" without the zlib wrapper: start again reading raw deflate data.
            first = false;
            if (!restartRaw()) {
                m_failed = true;
                return std::nullopt;
            }
            z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
            z.avail_in = static_cast<uInt>(length);
            continue;
        }
        first = false;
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
    return out;
}

} // namespace CFNetwork
