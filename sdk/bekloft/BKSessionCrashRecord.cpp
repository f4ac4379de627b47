#include "sdk/bekloft/BKSessionManager.h"

#include "sdk/bekloft/BKMsgPackFD.h"
#include "sdk/bekloft/BKRemoteLog.h"

#include "platform/system/AsyncSafe.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

// The session's record written at crash time, from the "session_info" files alone: no heap, only
// the stack, file descriptors and system calls.

int bk_session_info_path(char* buffer, size_t size, const char* cachePath, const char* name,
                         const char* extension)
{
    static const char folder[] = "/session_info/";
    size_t cacheLength = async_strlen(cachePath);
    size_t nameLength = async_strlen(name);
    size_t extensionLength = async_strlen(extension);
    size_t total = cacheLength + (sizeof folder - 1) + nameLength + 1 + extensionLength;
    if (total + 1 > size)
        return -1;
    char* out = buffer;
    async_memcpy(out, cachePath, cacheLength);
    out += cacheLength;
    async_memcpy(out, folder, sizeof folder - 1);
    out += sizeof folder - 1;
    async_memcpy(out, name, nameLength);
    out += nameLength;
    *out++ = '.';
    async_memcpy(out, extension, extensionLength);
    out += extensionLength;
    *out = '\0';
    return 0;
}

bool bk_write_sequence_number(const char* path, int32_t number)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = bk_fd_pack_int32(fd, number);
    ::close(fd);
    return written;
}

namespace {

constexpr size_t CrashSessionIDLength = 50;

// The double a "last_session" file holds; -1 when it is missing or of another form.
double crashReadSavedTime(const char* cachePath, const char* name)
{
    char path[1024];
    if (bk_session_info_path(path, sizeof path, cachePath, name, "mpack") != 0)
        return -1;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    double value = bk_fd_read_double(fd);
    ::close(fd);
    return value;
}

bool crashWriteTimePair(int fd, const char* key, const char* durationKey, double start, double now)
{
    bool ok = bk_fd_pack_raw(fd, key, async_strlen(key));
    if (start == -1)
        ok = ok && bk_fd_pack_int32(fd, 0) && bk_fd_pack_raw(fd, durationKey, async_strlen(durationKey)) &&
             bk_fd_pack_int32(fd, 0);
    else
        ok = ok && bk_fd_pack_double(fd, start) &&
             bk_fd_pack_raw(fd, durationKey, async_strlen(durationKey)) && bk_fd_pack_double(fd, now - start);
    return ok;
}

bool crashPackKey(int fd, const char* key)
{
    return bk_fd_pack_raw(fd, key, async_strlen(key));
}

} // namespace

bool bk_write_crash_session_event(int fd, const char* type, uint32_t extraEntries, const char* cachePath,
                                  char* sessionID, size_t sessionIDSize)
{
    uint32_t now = uint32_t(::time(nullptr));
    char identifier[CrashSessionIDLength + 1] = {};
    ssize_t identifierLength = 0;
    char path[1024];
    if (bk_session_info_path(path, sizeof path, cachePath, "last_session_id", "mpack") == 0) {
        int idFile = ::open(path, O_RDONLY | O_CLOEXEC);
        if (idFile >= 0) {
            identifierLength = bk_fd_read_raw(idFile, identifier, sizeof identifier);
            ::close(idFile);
        }
    }
    if (identifierLength < 0) {
        identifierLength = 0;
        identifier[0] = '\0';
    }
    double startTime = crashReadSavedTime(cachePath, "last_session_start_time");
    double fragmentStartTime = crashReadSavedTime(cachePath, "last_session_fragment_start_time");

    int64_t sequence = -1;
    if (identifierLength > 0 &&
        bk_session_info_path(path, sizeof path, cachePath, identifier, "seq.mpack") == 0) {
        int seqFile = ::open(path, O_RDONLY | O_CLOEXEC);
        if (seqFile >= 0) {
            sequence = bk_fd_read_int32(seqFile);
            ::close(seqFile);
        }
        // The session end that follows the crash event takes the next number.
        if (sequence != -1 && async_strncmp(type, "session_end", 12) != 0)
            bk_write_sequence_number(path, int32_t(sequence + 1));
    }

    bool ok = bk_fd_pack_map_header(fd, extraEntries + 8);
    ok = ok && crashPackKey(fd, "timestamp") && bk_fd_pack_uint32(fd, now);
    ok = ok && crashPackKey(fd, "type") && bk_fd_pack_raw(fd, type, async_strlen(type));
    ok = ok && crashPackKey(fd, "session_id") && bk_fd_pack_raw(fd, identifier, size_t(identifierLength));
    ok = ok && crashPackKey(fd, "sequence_number") && bk_fd_pack_int32(fd, int32_t(sequence));
    ok = ok && crashWriteTimePair(fd, "start_time", "duration", startTime, double(now));
    ok = ok &&
         crashWriteTimePair(fd, "fragment_start_time", "fragment_duration", fragmentStartTime, double(now));

    if (sessionID && sessionIDSize > 0) {
        size_t capacity = sessionIDSize - 1 < CrashSessionIDLength ? sessionIDSize - 1 : CrashSessionIDLength;
        size_t length = size_t(identifierLength) < capacity ? size_t(identifierLength) : capacity;
        async_memcpy(sessionID, identifier, length);
        sessionID[length] = '\0';
    }
    return ok;
}

void bk_mark_session_sent(const char* cachePath, const char* sessionID)
{
    char path[1024];
    if (bk_session_info_path(path, sizeof path, cachePath, sessionID, "session.mpack") != 0)
        return;
    bk_mark_file_sent(path);
}
