#include "platform/foundation/OutputStream.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/POSIXError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Foundation {

namespace {

class MemoryOutputStream : public OutputStream {
public:
    // The bytes written so far, also after the stream was closed.
    Value propertyForKey(std::string_view key) const override
    {
        if (key != StreamDataWrittenToMemoryStreamKey)
            return OutputStream::propertyForKey(key);
        std::lock_guard lock(m_mutex);
        return Value(m_data);
    }

protected:
    int64_t writeBytes(const uint8_t* buffer, size_t length, ErrorPtr&) override
    {
        std::lock_guard lock(m_mutex);
        m_data.append(buffer, length);
        return int64_t(length);
    }

private:
    mutable std::mutex m_mutex;
    Data m_data;
};

class FileOutputStream : public OutputStream {
public:
    FileOutputStream(std::string path, bool append) : m_path(std::move(path)), m_append(append) {}
    ~FileOutputStream() override { closeResource(); }

    Value propertyForKey(std::string_view key) const override
    {
        if (key != StreamFileCurrentOffsetKey)
            return OutputStream::propertyForKey(key);
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            return Value();
        off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        return at < 0 ? Value() : Value(uint64_t(at));
    }
    bool setPropertyForKey(const Value& value, std::string_view key) override
    {
        if (key != StreamFileCurrentOffsetKey)
            return OutputStream::setPropertyForKey(value, key);
        std::lock_guard lock(m_mutex);
        return m_fd >= 0 && value.isNumber() &&
               ::lseek(m_fd, off_t(value.unsignedLongLongValue()), SEEK_SET) >= 0;
    }

protected:
    ErrorPtr openResource() override
    {
        std::lock_guard lock(m_mutex);
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (m_append ? O_APPEND : O_TRUNC);
        int fd;
        do
            fd = ::open(m_path.c_str(), flags, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return posixError(errno);
        m_fd = fd;
        return nullptr;
    }
    void closeResource() override
    {
        std::lock_guard lock(m_mutex);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int64_t writeBytes(const uint8_t* buffer, size_t length, ErrorPtr& error) override
    {
        std::lock_guard lock(m_mutex);
        ssize_t count;
        do
            count = ::write(m_fd, buffer, length);
        while (count < 0 && errno == EINTR);
        if (count < 0) {
            error = posixError(errno);
            return -1;
        }
        return count;
    }

private:
    mutable std::mutex m_mutex;
    const std::string m_path;
    const bool m_append;
    int m_fd = -1;
};

} // namespace

std::shared_ptr<OutputStream> OutputStream::toFileAtPath(const std::string& path, bool append)
{
    return std::make_shared<FileOutputStream>(path, append);
}

std::shared_ptr<OutputStream> OutputStream::toMemory()
{
    return std::make_shared<MemoryOutputStream>();
}

int64_t OutputStream::write(const uint8_t* buffer, size_t length)
{
    if (streamStatus() != StreamStatus::Open)
        return -1;
    if (length == 0)
        return 0;
    ErrorPtr error;
    int64_t count = writeBytes(buffer, length, error);
    if (count < 0) {
        failWithError(error ? error : posixError(EIO));
        return -1;
    }
    postEvent(StreamEvent::HasSpaceAvailable);
    return count;
}

bool OutputStream::hasSpaceAvailable() const
{
    return streamStatus() == StreamStatus::Open;
}

int64_t OutputStream::writeBytes(const uint8_t*, size_t, ErrorPtr& error)
{
    error = posixError(ENOTSUP);
    return -1;
}

void OutputStream::didOpen()
{
    postEvent(StreamEvent::HasSpaceAvailable);
}

bool OutputStream::eventStillApplies(StreamEvent event) const
{
    if (event == StreamEvent::HasSpaceAvailable)
        return hasSpaceAvailable();
    return Stream::eventStillApplies(event);
}

} // namespace Foundation
