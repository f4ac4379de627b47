#include "sdk/bekloft/BKMsgPackFD.h"

#include "sdk/bekloft/detail/BKBigEndian.h"

#include "platform/system/AsyncSafe.h"

#include <bit>
#include <cerrno>
#include <unistd.h>

// Everything here may run in a signal handler: the stack and system calls only.

namespace {

using BKDetail::loadBigEndian;
using BKDetail::storeBigEndian;

bool fdWriteAll(int fd, const void* bytes, size_t length)
{
    if (fd == -1)
        return false;
    return async_writen(fd, bytes, length) == ssize_t(length);
}

template <class T> bool fdWriteTyped(int fd, uint8_t type, T value)
{
    uint8_t out[1 + sizeof(T)];
    out[0] = type;
    storeBigEndian(out + 1, value);
    return fdWriteAll(fd, out, sizeof out);
}

bool fdWriteSized(int fd, uint32_t count, uint8_t fixBase, uint32_t fixLimit, uint8_t type16, uint8_t type32)
{
    if (count <= fixLimit) {
        uint8_t header = uint8_t(fixBase + count);
        return fdWriteAll(fd, &header, 1);
    }
    if (count <= 0xffff)
        return fdWriteTyped(fd, type16, uint16_t(count));
    return fdWriteTyped(fd, type32, count);
}

// Reads exactly `length` bytes, retrying interrupted reads; false at the end of the file or on
// an error.
bool fdReadAll(int fd, void* bytes, size_t length)
{
    auto* out = static_cast<uint8_t*>(bytes);
    while (length > 0) {
        ssize_t got = read(fd, out, length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        length -= size_t(got);
    }
    return true;
}

} // namespace

bool bk_fd_pack_uint32(int fd, uint32_t value)
{
    return fdWriteTyped(fd, 0xce, value);
}

bool bk_fd_pack_int32(int fd, int32_t value)
{
    return fdWriteTyped(fd, 0xd2, value);
}

bool bk_fd_pack_double(int fd, double value)
{
    return fdWriteTyped(fd, 0xcb, std::bit_cast<uint64_t>(value));
}

bool bk_fd_pack_raw(int fd, const void* bytes, size_t length)
{
    if (length > UINT32_MAX || !fdWriteSized(fd, uint32_t(length), 0xa0, 31, 0xda, 0xdb))
        return false;
    return length == 0 || fdWriteAll(fd, bytes, length);
}

bool bk_fd_pack_raw32_header(int fd, uint32_t length)
{
    return fdWriteTyped(fd, 0xdb, length);
}

bool bk_fd_pack_array_header(int fd, uint32_t count)
{
    return fdWriteSized(fd, count, 0x90, 15, 0xdc, 0xdd);
}

bool bk_fd_pack_array32_header(int fd, uint32_t count)
{
    return fdWriteTyped(fd, 0xdd, count);
}

bool bk_fd_pack_map_header(int fd, uint32_t count)
{
    return fdWriteSized(fd, count, 0x80, 15, 0xde, 0xdf);
}

int64_t bk_fd_read_uint32(int fd)
{
    uint8_t in[5];
    if (!fdReadAll(fd, in, sizeof in))
        return -1;
    return loadBigEndian<uint32_t>(in + 1);
}

int64_t bk_fd_read_int32(int fd)
{
    uint8_t in[5];
    if (!fdReadAll(fd, in, sizeof in))
        return -1;
    return int32_t(loadBigEndian<uint32_t>(in + 1));
}

double bk_fd_read_double(int fd)
{
    uint8_t in[9];
    if (!fdReadAll(fd, in, 1) || in[0] != 0xcb || !fdReadAll(fd, in + 1, 8))
        return -1.0;
    return std::bit_cast<double>(loadBigEndian<uint64_t>(in + 1));
}

ssize_t bk_fd_read_raw(int fd, char* buffer, size_t size)
{
    uint8_t type;
    if (!fdReadAll(fd, &type, 1) || lseek(fd, -1, SEEK_CUR) < 0)
        return -1;
    uint8_t header[5];
    uint32_t length;
    if (type >= 0xa0 && type <= 0xbf) {
        if (!fdReadAll(fd, header, 1))
            return -1;
        length = type & 0x1f;
    } else if (type == 0xda) {
        if (!fdReadAll(fd, header, 3))
            return -1;
        length = loadBigEndian<uint16_t>(header + 1);
    } else if (type == 0xdb) {
        if (!fdReadAll(fd, header, 5))
            return -1;
        length = loadBigEndian<uint32_t>(header + 1);
    } else {
        return -1;
    }
    if (size == 0 || length >= size)
        return -1;
    for (size_t i = 0; i < size; ++i)
        buffer[i] = 0;
    if (length > 0 && !fdReadAll(fd, buffer, length))
        return -1;
    return ssize_t(length);
}

uint8_t bk_fd_read_fixarray_count(int fd)
{
    uint8_t byte;
    if (!fdReadAll(fd, &byte, 1) || byte < 0x90 || byte > 0x9f)
        return 255;
    return byte & 0x0f;
}

int64_t bk_fd_read_array32_count(int fd)
{
    uint8_t in[5];
    if (!fdReadAll(fd, in, 1) || in[0] != 0xdd || !fdReadAll(fd, in + 1, 4))
        return -1;
    return loadBigEndian<uint32_t>(in + 1);
}
