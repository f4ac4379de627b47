#include "platform/system/AsyncSafe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

const char* async_strerror(int code)
{
    switch (code) {
    case CRASH_ESUCCESS:
        return "No error";
    case CRASH_EUNKNOWN:
        return "Unknown error";
    case CRASH_OUTPUT_ERR:
        return "Output file can not be opened (or written to)";
    case CRASH_ENOMEM:
        return "No memory available";
    case CRASH_ENOTSUP:
        return "Operation not supported";
    case CRASH_EINVAL:
        return "Invalid argument";
    case CRASH_EINTERNAL:
        return "Internal error";
    case CRASH_EACCESS:
        return "Access denied";
    case CRASH_ENOTFOUND:
        return "Not found";
    }
    return "Unhandled error code";
}

void async_file_init(async_file* file, int fd, uint64_t limit)
{
    file->fd = fd;
    file->limit = limit;
    file->total = 0;
    file->buffered = 0;
}

bool async_file_write(async_file* file, const void* bytes, size_t length)
{
    if (file->limit != 0) {
        if (file->total + length > file->limit)
            return false;
        file->total += length;
    }
    if (file->buffered + length > AsyncFileBufferSize) {
        if (async_writen(file->fd, file->buffer, file->buffered) < 0)
            return false;
        file->buffered = 0;
    }
    if (length > AsyncFileBufferSize)
        return async_writen(file->fd, bytes, length) >= 0;
    async_memcpy(file->buffer + file->buffered, bytes, length);
    file->buffered += uint32_t(length);
    return true;
}

bool async_file_flush(async_file* file)
{
    if (file->buffered == 0)
        return true;
    if (async_writen(file->fd, file->buffer, file->buffered) < 0)
        return false;
    file->buffered = 0;
    return true;
}

bool async_file_close(async_file* file)
{
    if (!async_file_flush(file))
        return false;
    return ::close(file->fd) == 0;
}

ssize_t async_writen(int fd, const void* bytes, size_t length)
{
    const auto* cursor = static_cast<const uint8_t*>(bytes);
    size_t left = length;
    while (left > 0) {
        ssize_t written = ::write(fd, cursor, left);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return -1;
        }
        cursor += written;
        left -= size_t(written);
    }
    return ssize_t(length);
}

int async_read_memory(uintptr_t address, void* destination, size_t length)
{
    if (length == 0)
        return 0;
    iovec local{destination, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    // Straight to the kernel: no library wrapper (or sanitizer interceptor) looks at the
    // remote range, which is the part that may be bad.
    long copied = ::syscall(SYS_process_vm_readv, ::getpid(), &local, 1UL, &remote, 1UL, 0UL);
    if (copied < 0)
        return errno != 0 ? errno : EFAULT;
    // A range that runs into an unmapped page is copied up to it: the rest is unreadable.
    return size_t(copied) == length ? 0 : EFAULT;
}

void async_read_line(const char* path, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    out[0] = 0;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t length;
    do
        length = ::read(fd, out, capacity - 1);
    while (length < 0 && errno == EINTR);
    ::close(fd);
    size_t end = length > 0 ? size_t(length) : 0;
    for (size_t i = 0; i < end; ++i)
        if (out[i] == '\n') {
            end = i;
            break;
        }
    out[end] = 0;
}

int async_strncmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return int(ca) - int(cb);
        if (ca == 0)
            return 0;
    }
    return 0;
}

void async_memcpy(void* destination, const void* source, size_t n)
{
    auto* to = static_cast<volatile uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

size_t async_strlen(const char* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

size_t async_strlcpy(char* destination, const char* source, size_t capacity)
{
    if (capacity == 0)
        return 0;
    size_t length = 0;
    while (source != nullptr && source[length] != 0 && length + 1 < capacity) {
        destination[length] = source[length];
        ++length;
    }
    destination[length] = 0;
    return length;
}

size_t async_format_int(char* buffer, int64_t value)
{
    char digits[20];
    size_t count = 0;
    // Work on the magnitude as unsigned so INT64_MIN has one.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    size_t length = 0;
    if (value < 0)
        buffer[length++] = '-';
    while (count > 0)
        buffer[length++] = digits[--count];
    buffer[length] = 0;
    return length;
}

size_t async_format_hex(char* buffer, uint64_t value, size_t digits)
{
    static const char hex[] = "0123456789abcdef";
    if (digits > 16)
        digits = 16;
    for (size_t i = digits; i > 0; --i) {
        buffer[i - 1] = hex[value & 0xf];
        value >>= 4;
    }
    buffer[digits] = 0;
    return digits;
}

const char* async_last_path_component(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at != 0; ++at)
        if (*at == '/')
            name = at + 1;
    return name;
}
