// The crash-time toolbox: the result codes crash-time code answers, a buffered output file with a
// hard byte limit, whole-buffer writes, and reads of the process's own memory that answer an
// error instead of faulting. Everything here is async-signal-safe (no allocation, no locks, no
// stdio), so a fatal-signal handler may use it while the rest of the process is damaged. Both
// crash reporters write their files through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Result codes of crash-time code.
enum crash_result : int {
    CRASH_ESUCCESS = 0,
    CRASH_EUNKNOWN = 1,
    CRASH_OUTPUT_ERR = 2,
    CRASH_ENOMEM = 3,
    CRASH_ENOTSUP = 4,
    CRASH_EINVAL = 5,
    CRASH_EINTERNAL = 6,
    CRASH_EACCESS = 7,
    CRASH_ENOTFOUND = 8,
};

// The text of a result code; "Unhandled error code" for any other value.
const char* async_strerror(int code);

inline constexpr uint32_t AsyncFileBufferSize = 256;

// A buffered output file that lives on the writer's stack. `limit` caps the bytes it accepts
// (0: no cap); `total` counts the accepted bytes, also those still in the buffer.
struct async_file {
    int fd;
    uint64_t limit;
    uint64_t total;
    uint32_t buffered;
    uint8_t buffer[AsyncFileBufferSize];
};

void async_file_init(async_file* file, int fd, uint64_t limit);
// Accepts the bytes whole or not at all: a write that would pass the limit is refused (and
// counts nothing), while a later, smaller one that still fits is accepted.
bool async_file_write(async_file* file, const void* bytes, size_t length);
bool async_file_flush(async_file* file);
// Flushes, then closes the descriptor; true when both succeeded.
bool async_file_close(async_file* file);

// Writes every byte, retrying interrupted writes; -1 on the first other failure, else the count.
ssize_t async_writen(int fd, const void* bytes, size_t length);

// Copies `length` bytes of this process's memory at `address` into `destination` through the
// kernel (process_vm_readv), so an unmapped or unreadable address answers an error instead of a
// fault. 0 on success, else the errno value (EFAULT for memory that cannot be read).
int async_read_memory(uintptr_t address, void* destination, size_t length);

// The smallest page the kernel maps: whether memory can be read changes at no finer step.
inline constexpr size_t AsyncMinimumPageSize = 4096;

// Copies as much as it can of `length` bytes at `address` into `destination`, in one system call
// when the whole range is readable, and answers how many bytes from `address` on it copied: all
// of them, or fewer when the range runs into memory that cannot be read, where the copy stops at
// the first unreadable page (0 when the first byte cannot be read). Bytes of `destination` past
// the answered count are undefined.
size_t async_read_memory_span(uintptr_t address, void* destination, size_t length);

// Keeps the process id where the reads above find it, so that each read is one system call
// instead of two (the kernel wants the id of the process it reads). Call it where the reads will
// be made (when a crash reporter is installed or a live report starts) and not at crash time: it
// may map a page. Until it is called the reads ask the kernel for the id each time, and so they
// do again in a child forked after it (the page is emptied in the child) until it is called there.
void async_read_memory_prepare();

// The first line of a small file (such as one under /proc) into `out`, without its line end; an
// empty text when the file cannot be read.
void async_read_line(const char* path, char* out, size_t capacity);

// strncmp and a byte-by-byte memcpy that no sanitizer or library replaces.
int async_strncmp(const char* a, const char* b, size_t n);
void async_memcpy(void* destination, const void* source, size_t n);
// Copies at most `capacity - 1` bytes of a NUL-terminated text and terminates it; answers the
// copied length.
size_t async_strlcpy(char* destination, const char* source, size_t capacity);
size_t async_strlen(const char* text);
// Decimal text of a signed number into `buffer` (at least 21 bytes); answers its length.
size_t async_format_int(char* buffer, int64_t value);
// The low `digits` hexadecimal digits of `value` (at most 16), lower case with leading zeros, into
// `buffer` (at least `digits` + 1 bytes); answers `digits`.
size_t async_format_hex(char* buffer, uint64_t value, size_t digits);
// The part of a path after its last "/" (the whole text when it has none).
const char* async_last_path_component(const char* path);
