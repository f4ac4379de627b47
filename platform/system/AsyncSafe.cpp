#include "platform/system/AsyncSafe.h"

#include "platform/system/detail/SpanRead.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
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

namespace {

// The page that keeps the process id once the reads are prepared. The kernel empties it in a
// forked child (MADV_WIPEONFORK), where the id then reads 0 and is asked again: an id kept from
// before the fork would make the child read its parent's memory.
std::atomic<pid_t*> s_processIdPage{nullptr};

pid_t processId()
{
    if (pid_t* page = s_processIdPage.load(std::memory_order_acquire)) {
        pid_t kept = std::atomic_ref<pid_t>(*page).load(std::memory_order_relaxed);
        if (kept != 0)
            return kept;
    }
    return ::getpid();
}

// One process_vm_readv of the range: the bytes copied, or -1 with errno set.
long readOwnMemory(uintptr_t address, void* destination, size_t length)
{
    iovec local{destination, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    // Straight to the kernel: no library wrapper (or sanitizer interceptor) looks at the
    // remote range, which is the part that may be bad.
    return ::syscall(SYS_process_vm_readv, processId(), &local, 1UL, &remote, 1UL, 0UL);
}

} // namespace

int async_read_memory(uintptr_t address, void* destination, size_t length)
{
    if (length == 0)
        return 0;
    long copied = readOwnMemory(address, destination, length);
    if (copied < 0)
        return errno != 0 ? errno : EFAULT;
    // A range that runs into an unmapped page is copied up to it: the rest is unreadable.
    return size_t(copied) == length ? 0 : EFAULT;
}

size_t async_read_memory_span(uintptr_t address, void* destination, size_t length)
{
    return System::detail::readSpan(readOwnMemory, address, destination, length);
}

size_t System::detail::readSpan(WholeRangeReader read, uintptr_t address, void* destination, size_t length)
{
    // Nothing is readable at the very top of the address space, so a range that would wrap
    // around it is cut there.
    if (length > UINTPTR_MAX - address)
        length = UINTPTR_MAX - address;
    if (length == 0)
        return 0;
    // Linux copies up to the first page it cannot read, so a short count ends the readable part.
    long copied = read(address, destination, length);
    if (copied > 0)
        return size_t(copied);
    // Nothing copied: the first page cannot be read, or the kernel refused the whole range for a
    // fault further on. A page at a time tells which, and where the readable part ends.
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(destination);
    while (done < length) {
        uintptr_t at = address + done;
        size_t piece = AsyncMinimumPageSize - at % AsyncMinimumPageSize;
        if (piece > length - done)
            piece = length - done;
        long got = read(at, bytes + done, piece);
        if (got > 0)
            done += size_t(got);
        if (got < 0 || size_t(got) != piece)
            break;
    }
    return done;
}

void async_read_memory_prepare()
{
    pid_t* page = s_processIdPage.load(std::memory_order_acquire);
    if (page == nullptr) {
        void* mapped =
            ::mmap(nullptr, AsyncMinimumPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        // A kernel that cannot empty the page in a child (before 4.14) gets no kept id: the
        // reads go on asking for it.
        if (::madvise(mapped, AsyncMinimumPageSize, MADV_WIPEONFORK) != 0) {
            ::munmap(mapped, AsyncMinimumPageSize);
            return;
        }
        if (s_processIdPage.compare_exchange_strong(page, static_cast<pid_t*>(mapped),
                                                    std::memory_order_acq_rel))
            page = static_cast<pid_t*>(mapped);
        else
            ::munmap(mapped, AsyncMinimumPageSize); // another thread's page won; `page` is it
    }
    std::atomic_ref<pid_t>(*page).store(::getpid(), std::memory_order_relaxed);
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
