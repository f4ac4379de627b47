#include "platform/foundation/InputStream.h"

#include "platform/foundation/POSIXError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Foundation {

namespace {

class DataInputStream : public InputStream {
public:
    explicit DataInputStream(Data data) : m_data(std::move(data)) {}

protected:
    int64_t readBytes(uint8_t* buffer, size_t maxLength, ErrorPtr&) override
    {
        std::lock_guard lock(m_mutex);
        size_t count = std::min(maxLength, m_data.length() - m_offset);
        std::memcpy(buffer, m_data.bytes() + m_offset, count);
        m_offset += count;
        return int64_t(count);
    }
    bool bytesRemain() const override
    {
        std::lock_guard lock(m_mutex);
        return m_offset < m_data.length();
    }

private:
    mutable std::mutex m_mutex;
    const Data m_data;
    size_t m_offset = 0;
};

class FileInputStream : public InputStream {
public:
    explicit FileInputStream(std::string path) : m_path(std::move(path)) {}
    ~FileInputStream() override { closeResource(); }

    Value propertyForKey(std::string_view key) const override
    {
        if (key != StreamFileCurrentOffsetKey)
            return InputStream::propertyForKey(key);
        std::lock_guard lock(m_mutex);
        if (m_fd < 0)
            return Value(m_startOffset);
        off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        return at < 0 ? Value() : Value(uint64_t(at));
    }
    // Before open the offset is where reading will start; once open it moves the position.
    bool setPropertyForKey(const Value& value, std::string_view key) override
    {
        if (key != StreamFileCurrentOffsetKey)
            return InputStream::setPropertyForKey(value, key);
        if (!value.isNumber())
            return false;
        std::lock_guard lock(m_mutex);
        uint64_t offset = value.unsignedLongLongValue();
        if (m_fd < 0) {
            m_startOffset = offset;
            return true;
        }
        return ::lseek(m_fd, off_t(offset), SEEK_SET) >= 0;
    }

protected:
    ErrorPtr openResource() override
    {
        std::lock_guard lock(m_mutex);
        int fd;
        do
            fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return posixError(errno);
        if (m_startOffset > 0 && ::lseek(fd, off_t(m_startOffset), SEEK_SET) < 0) {
            int errnum = errno;
            ::close(fd);
            return posixError(errnum);
        }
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
    int64_t readBytes(uint8_t* buffer, size_t maxLength, ErrorPtr& error) override
    {
        std::lock_guard lock(m_mutex);
        ssize_t count;
        do
            count = ::read(m_fd, buffer, maxLength);
        while (count < 0 && errno == EINTR);
        if (count < 0) {
            error = posixError(errno);
            return -1;
        }
        m_sawEnd = count == 0;
        return count;
    }
    // A regular file ends at its size; anything else (a pipe) only when a read finds nothing.
    bool bytesRemain() const override
    {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || m_sawEnd)
            return false;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            return true;
        off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        return at < 0 || at < st.st_size;
    }

private:
    mutable std::mutex m_mutex;
    const std::string m_path;
    int m_fd = -1;
    uint64_t m_startOffset = 0;
    bool m_sawEnd = false;
};

} // namespace

std::shared_ptr<InputStream> InputStream::withFileAtPath(const std::string& path)
{
    return std::make_shared<FileInputStream>(path);
}

std::shared_ptr<InputStream> InputStream::withData(Data data)
{
    return std::make_shared<DataInputStream>(std::move(data));
}

int64_t InputStream::read(uint8_t* buffer, size_t maxLength)
{
    switch (streamStatus()) {
    case StreamStatus::Open:
        break;
    case StreamStatus::AtEnd:
        return 0;
    default:
        return -1;
    }
    if (maxLength == 0)
        return 0;
    ErrorPtr error;
    int64_t count = readBytes(buffer, maxLength, error);
    if (count < 0) {
        failWithError(error ? error : posixError(EIO));
        return -1;
    }
    didTakeBytes();
    return count;
}

bool InputStream::hasBytesAvailable() const
{
    return streamStatus() == StreamStatus::Open && bytesRemain();
}

int64_t InputStream::readBytes(uint8_t*, size_t, ErrorPtr& error)
{
    error = posixError(ENOTSUP);
    return -1;
}

void InputStream::didOpen()
{
    didTakeBytes();
}

bool InputStream::eventStillApplies(StreamEvent event) const
{
    if (event == StreamEvent::HasBytesAvailable)
        return hasBytesAvailable();
    return Stream::eventStillApplies(event);
}

void InputStream::didTakeBytes()
{
    if (bytesRemain()) {
        postEvent(StreamEvent::HasBytesAvailable);
        return;
    }
    setStatus(StreamStatus::AtEnd);
    postEvent(StreamEvent::EndEncountered);
}

} // namespace Foundation
