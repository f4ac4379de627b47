#include "libs/http/detail/HttpDataCoding.h"

#include "libs/http/HttpRequestError.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/OutputStream.h"

#include <zlib.h>

#include <climits>
#include <vector>

using namespace Foundation;

namespace HttpDataCoding {

ZStream::ZStream() : m_stream(std::make_unique<z_stream>()) {}

ZStream::~ZStream() = default;

int ZStream::open(int (*init)(z_stream_s&))
{
    if (m_open)
        return Z_OK;
    *m_stream = z_stream{};
    m_stream->zalloc = Z_NULL;
    m_stream->zfree = Z_NULL;
    m_stream->opaque = Z_NULL;
    m_stream->next_in = Z_NULL;
    m_stream->avail_in = 0;
    int status = init(*m_stream);
    if (status == Z_OK)
        m_open = true;
    return status;
}

int ZStream::close(int (*end)(z_stream_s*))
{
    if (!m_open)
        return Z_OK;
    m_open = false;
    return end(m_stream.get());
}

int ZStream::admit(size_t length) const
{
    if (!m_open)
        return Z_STREAM_ERROR;
    if (length > UINT_MAX)
        return Z_BUF_ERROR;
    return Z_OK;
}

void setError(ErrorPtr* error, ErrorPtr value)
{
    if (error)
        *error = std::move(value);
}

ErrorPtr compressionError(std::string message, ErrorPtr underlying)
{
    Dictionary userInfo{{LocalizedDescriptionKey, Value(std::move(message))}};
    if (underlying)
        userInfo.set(UnderlyingErrorKey, Value(std::move(underlying)));
    return Error::create(HttpRequestErrorDomain, HttpRequestCompressionError, std::move(userInfo));
}

namespace {

bool fail(ErrorPtr failure, ErrorPtr* error)
{
    if (error)
        *error = std::move(failure);
    return false;
}

bool writeAll(OutputStream& stream, const Data& data)
{
    size_t written = 0;
    while (written < data.length()) {
        int64_t n = stream.write(data.bytes() + written, data.length() - written);
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

bool codeFile(const FileCoder& coder, const std::string& sourcePath, const std::string& destinationPath,
              ErrorPtr* error)
{
    auto& files = FileManager::defaultManager();
    if (!files.createFileAtPath(destinationPath, Data())) {
        return fail(compressionError(format("%@ of %@ failed because we were to create a file at %@",
                                            coder.operation, sourcePath, destinationPath)),
                    error);
    }
    if (!files.fileExistsAtPath(sourcePath))
        return fail(
            compressionError(format("%@ of %@ failed the file does not exist", coder.operation, sourcePath)),
            error);

    auto input = InputStream::withFileAtPath(sourcePath);
    auto output = OutputStream::toFileAtPath(destinationPath, false);
    input->open();
    output->open();
    auto closeAll = [&] {
        input->close();
        output->close();
        return coder.close();
    };

    std::vector<uint8_t> buffer(FileChunkLength);
    while (coder.ready()) {
        int64_t readLength = input->read(buffer.data(), buffer.size());
        if (readLength < 0 || input->streamStatus() == StreamStatus::Error) {
            ErrorPtr underlying = input->streamError();
            closeAll();
            return fail(
                compressionError(format("%@ of %@ failed because we were unable to read from the source "
                                        "data file",
                                        coder.operation, sourcePath),
                                 underlying),
                error);
        }
        if (readLength == 0)
            break;
        ErrorPtr codingError;
        auto coded = coder.code(buffer.data(), size_t(readLength), !input->hasBytesAvailable(), &codingError);
        if (!coded) {
            closeAll();
            return fail(codingError, error);
        }
        if (!writeAll(*output, *coded) || output->streamStatus() == StreamStatus::Error) {
            ErrorPtr underlying = output->streamError();
            closeAll();
            return fail(compressionError(format("%@ of %@ failed because we were unable to write to the "
                                                "destination data file at %@",
                                                coder.operation, sourcePath, destinationPath),
                                         underlying),
                        error);
        }
    }
    if (ErrorPtr closeError = closeAll())
        return fail(closeError, error);
    return true;
}

} // namespace HttpDataCoding
