// MessagePack forms written to and read from a file descriptor directly, with no heap memory:
// only the caller's buffers, the stack and read/write/lseek. Code running in a crashed process
// writes its files with them, and small record files (sequence numbers, versions) are read back
// with them. The forms and size thresholds are those of the buffer writer (BKMsgPack.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Each writes the header (and for a raw then the bytes, in a second write) and answers true, or
// false when the descriptor is -1 or a write fails.
bool bk_fd_pack_uint32(int fd, uint32_t value);
bool bk_fd_pack_int32(int fd, int32_t value);
bool bk_fd_pack_double(int fd, double value);
bool bk_fd_pack_raw(int fd, const void* bytes, size_t length);
bool bk_fd_pack_raw32_header(int fd, uint32_t length);
bool bk_fd_pack_array_header(int fd, uint32_t count);
bool bk_fd_pack_array32_header(int fd, uint32_t count);
bool bk_fd_pack_map_header(int fd, uint32_t count);

// Readers from the descriptor's current position.
// One type byte (not checked) and 4 bytes; -1 on a failed read.
int64_t bk_fd_read_uint32(int fd);
int64_t bk_fd_read_int32(int fd);
// The type byte must be 0xcb; -1.0 otherwise or on a failed read.
double bk_fd_read_double(int fd);
// A fix raw, raw 16 or raw 32 read into `buffer`, which is cleared first and keeps a
// terminating zero: the body must be shorter than `size`. Answers the body's length, or -1 (a
// failed read, another type, a body that does not fit).
ssize_t bk_fd_read_raw(int fd, char* buffer, size_t size);
// One byte; its count when it is a fix array, else 255.
uint8_t bk_fd_read_fixarray_count(int fd);
// The byte 0xdd and a 4-byte count; -1 otherwise.
int64_t bk_fd_read_array32_count(int fd);
