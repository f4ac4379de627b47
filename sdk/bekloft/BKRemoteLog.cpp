#include "sdk/bekloft/BKRemoteLog.h"

#include "sdk/bekloft/BKMsgPack.h"
#include "sdk/bekloft/BKMsgPackFD.h"
#include "sdk/bekloft/detail/BKBigEndian.h"

#include "platform/foundation/ProcessInfo.h"
#include "platform/system/AsyncSafe.h"
#include "platform/system/SystemLog.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr size_t HeaderSize = 5;
// A log is an array of two-pair maps; a reader in C keeps 32 levels at most.
constexpr size_t BKLogMaxDepth = 32;
constexpr uint8_t SentMarker[HeaderSize] = {'s', 'e', 'n', 't', 0};

// The log path with an extension ("ulog", "zlog") into `buffer`; false when it does not fit.
bool withExtension(char* buffer, size_t size, const char* path, const char* extension)
{
    size_t pathLength = strlen(path);
    size_t extensionLength = strlen(extension);
    if (pathLength + 1 + extensionLength + 1 > size)
        return false;
    memcpy(buffer, path, pathLength);
    buffer[pathLength] = '.';
    memcpy(buffer + pathLength + 1, extension, extensionLength + 1);
    return true;
}

// The crash path writes with it too: the platform's async-signal-safe writer.
bool writeAll(int fd, const void* bytes, size_t length)
{
    return async_writen(fd, bytes, length) == static_cast<ssize_t>(length);
}

bool writeAllAt(int fd, const void* bytes, size_t length, off_t offset)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        ssize_t n = ::pwrite(fd, p, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

ssize_t readFull(int fd, void* bytes, size_t length)
{
    auto* p = static_cast<uint8_t*>(bytes);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, p + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool patchCount(bk_remote_log* log)
{
    uint8_t header[HeaderSize] = {0xdd};
    BKDetail::storeBigEndian<uint32_t>(header + 1, static_cast<uint32_t>(log->count));
    return writeAllAt(log->uncompressed_file, header, HeaderSize, 0);
}

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

int bk_log_path(char* buffer, size_t size, const char* cacheDirectory, const char* session)
{
    size_t cacheLength = strlen(cacheDirectory);
    size_t sessionLength = strlen(session);
    if (size < cacheLength + sessionLength + 12)
        return -1;
    int written = snprintf(buffer, size, "%s/logs/%s", cacheDirectory, session);
    return written < 0 || static_cast<size_t>(written) >= size ? -1 : 0;
}

void bk_remote_log_init(bk_remote_log* log, const char* cacheDirectory, const char* session)
{
    char folder[BKRemoteLogPathSize];
    if (snprintf(folder, sizeof folder, "%s/logs", cacheDirectory) < static_cast<int>(sizeof folder))
        ::mkdir(folder, 0755);
    log->uncompressed_file = -1;
    log->count = 0;
    log->data_offset = 0;
    log->end_offset = 0;
    log->path[0] = 0;
    log->path_set = bk_log_path(log->path, sizeof log->path, cacheDirectory, session);
    // The path must also fit with its extension.
    char probe[BKRemoteLogPathSize];
    if (log->path_set == 0 && !withExtension(probe, sizeof probe, log->path, "ulog"))
        log->path_set = -1;
}

int bk_remote_log_open(bk_remote_log* log)
{
    closeIfOpen(log->uncompressed_file);
    if (log->path_set != 0)
        return -1;
    char path[BKRemoteLogPathSize];
    if (!withExtension(path, sizeof path, log->path, "ulog"))
        return -1;
    log->uncompressed_file = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log->uncompressed_file < 0)
        return -1;
    if (!patchCount(log)) {
        closeIfOpen(log->uncompressed_file);
        return -1;
    }
    log->data_offset = static_cast<off_t>(HeaderSize);
    log->end_offset = static_cast<off_t>(HeaderSize);
    return 0;
}

void bk_remote_log_close(bk_remote_log* log)
{
    closeIfOpen(log->uncompressed_file);
}

int bk_remote_log_append(bk_remote_log* log, const void* bytes, size_t length)
{
    if (log->uncompressed_file < 0)
        return 9;
    const auto* entry = static_cast<const uint8_t*>(bytes);
    size_t uncompressed = static_cast<size_t>(log->end_offset - log->data_offset);
    size_t total = uncompressed + length;
    int result = 0;
    if (total < BKRemoteLogChunkSize) {
        if (!writeAllAt(log->uncompressed_file, entry, length, log->end_offset))
            result = -1;
    } else {
        // The chunk fills: the head of the entry completes a whole number of chunks, which are
        // compressed; the tail starts the next .ulog.
        size_t chunk = (total / BKRemoteLogChunkSize) * BKRemoteLogChunkSize;
        // After a failed roll the uncompressed part may already exceed the chunk line: it is
        // compressed whole then, and the entry starts the next .ulog.
        size_t head = chunk > uncompressed ? chunk - uncompressed : 0;
        bool compressed = false;
        int compressedFile = -1;
        off_t compressedSize = -1;
        char zlogPath[BKRemoteLogPathSize];
        if (writeAllAt(log->uncompressed_file, entry, head, log->end_offset) &&
            ::lseek(log->uncompressed_file, log->data_offset, SEEK_SET) >= 0 &&
            withExtension(zlogPath, sizeof zlogPath, log->path, "zlog")) {
            compressedFile = ::open(zlogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (compressedFile >= 0) {
                compressedSize = ::lseek(compressedFile, 0, SEEK_END);
                compressed =
                    compressedSize >= 0 && bk_deflate_fd(log->uncompressed_file, compressedFile) == 0;
            }
        }
        if (compressed) {
            if (bk_remote_log_open(log) != 0) {
                result = -1;
            } else if (head < length &&
                       !writeAllAt(log->uncompressed_file, entry + head, length - head, log->end_offset)) {
                result = -1;
            }
        } else {
            // A failed compression leaves no partial stream behind, and the entry whole in the
            // .ulog, so the count below stays true; the chunk is compressed at the next roll.
            if (compressedFile >= 0 && compressedSize >= 0)
                (void)::ftruncate(compressedFile, compressedSize);
            off_t end = log->end_offset + static_cast<off_t>(head);
            if (head < length)
                (void)writeAllAt(log->uncompressed_file, entry + head, length - head, end);
            result = -1;
        }
        closeIfOpen(compressedFile);
    }
    if (log->uncompressed_file >= 0) {
        ++log->count;
        patchCount(log);
        off_t end = ::lseek(log->uncompressed_file, 0, SEEK_END);
        if (end >= 0)
            log->end_offset = end;
    }
    return result;
}

int bk_remote_log_write_entry(bk_remote_log* log, std::string_view text, int32_t time)
{
    bk_msgpack_buffer buffer;
    bool packed = bk_msgpack_pack_map_header(&buffer, 2) && bk_msgpack_pack_raw(&buffer, "Time", 4) &&
                  bk_msgpack_pack_int32(&buffer, time) && bk_msgpack_pack_raw(&buffer, "Message", 7) &&
                  bk_msgpack_pack_raw(&buffer, text.data(), text.size());
    if (!packed)
        return ENOMEM;
    return bk_remote_log_append(log, buffer.bytes.data(), buffer.bytes.size());
}

int bk_deflate_fd(int source, int destination)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return -1;
    // Only the log queue compresses (never the crash path), so the buffers may come from the heap.
    std::vector<uint8_t> inputBuffer(BKRemoteLogChunkSize + 1);
    std::vector<uint8_t> outputBuffer(BKRemoteLogChunkSize);
    uint8_t* input = inputBuffer.data();
    uint8_t* output = outputBuffer.data();
    int result = 0;
    bool end = false;
    while (!end) {
        ssize_t got = readFull(source, input, BKRemoteLogChunkSize + 1);
        if (got < 0) {
            result = -1;
            break;
        }
        // One byte beyond the block tells whether the end has come.
        size_t length = static_cast<size_t>(got);
        if (length == BKRemoteLogChunkSize + 1) {
            length = BKRemoteLogChunkSize;
            if (::lseek(source, -1, SEEK_CUR) < 0) {
                result = -1;
                break;
            }
        } else {
            end = true;
        }
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(length);
        do {
            stream.next_out = output;
            stream.avail_out = static_cast<uInt>(outputBuffer.size());
            deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
            size_t produced = outputBuffer.size() - stream.avail_out;
            if (produced > 0 && !writeAll(destination, output, produced)) {
                result = -1;
                break;
            }
        } while (stream.avail_out == 0);
        if (result != 0)
            break;
    }
    deflateEnd(&stream);
    return result;
}

bool bk_log_unpacks(const char* cacheDirectory, const char* session)
{
    char path[BKRemoteLogPathSize];
    char ulogPath[BKRemoteLogPathSize];
    char zlogPath[BKRemoteLogPathSize];
    if (bk_log_path(path, sizeof path, cacheDirectory, session) != 0 ||
        !withExtension(ulogPath, sizeof ulogPath, path, "ulog") ||
        !withExtension(zlogPath, sizeof zlogPath, path, "zlog"))
        return false;
    int ulog = ::open(ulogPath, O_RDONLY | O_CLOEXEC);
    if (ulog < 0)
        return false;
    int zlog = ::open(zlogPath, O_RDONLY | O_CLOEXEC);
    bk_msgpack_scanner scanner;
    bk_msgpack_scanner_init(&scanner, BKLogMaxDepth);
    uint8_t header[HeaderSize];
    bool ok = readFull(ulog, header, HeaderSize) == HeaderSize && header[0] == 0xdd &&
              bk_msgpack_scanner_feed(&scanner, header, HeaderSize);

    // The .zlog: whole zlib streams, one after another, inflated as they are read.
    std::vector<uint8_t> input(BKRemoteLogChunkSize);
    std::vector<uint8_t> output(BKRemoteLogChunkSize);
    if (ok && zlog >= 0) {
        z_stream stream{};
        ok = inflateInit(&stream) == Z_OK;
        bool inStream = false;
        while (ok) {
            ssize_t got = readFull(zlog, input.data(), input.size());
            if (got <= 0) {
                ok = got == 0 && !inStream;
                break;
            }
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(got);
            while (ok && stream.avail_in > 0) {
                inStream = true;
                stream.next_out = output.data();
                stream.avail_out = static_cast<uInt>(output.size());
                int status = inflate(&stream, Z_NO_FLUSH);
                ok = (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) &&
                     bk_msgpack_scanner_feed(&scanner, output.data(), output.size() - stream.avail_out);
                if (ok && status == Z_STREAM_END) {
                    inStream = false;
                    ok = inflateReset(&stream) == Z_OK;
                } else if (ok && status == Z_BUF_ERROR && stream.avail_out != 0) {
                    ok = false; // no progress on bytes that are there: not a stream
                }
            }
        }
        inflateEnd(&stream);
    }
    // Then the entries not compressed yet.
    while (ok) {
        ssize_t got = readFull(ulog, input.data(), input.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = bk_msgpack_scanner_feed(&scanner, input.data(), static_cast<size_t>(got));
    }
    closeIfOpen(ulog);
    closeIfOpen(zlog);
    return ok && bk_msgpack_scanner_complete(&scanner);
}

ssize_t bk_copy_fd(int destination, int source)
{
    uint8_t buffer[512];
    ssize_t copied = 0;
    for (;;) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return copied;
        if (!writeAll(destination, buffer, static_cast<size_t>(got)))
            return -1;
        copied += got;
    }
}

int bk_write_log_to_fd(const char* cacheDirectory, const char* session, int destination, bool inAHurry,
                       int32_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    char path[BKRemoteLogPathSize];
    char ulogPath[BKRemoteLogPathSize];
    char zlogPath[BKRemoteLogPathSize];
    if (destination == -1 || bk_log_path(path, sizeof path, cacheDirectory, session) != 0 ||
        !withExtension(ulogPath, sizeof ulogPath, path, "ulog") ||
        !withExtension(zlogPath, sizeof zlogPath, path, "zlog"))
        return -1;
    int ulog = ::open(ulogPath, O_RDONLY | O_CLOEXEC);
    int zlog = ::open(zlogPath, O_RDONLY | O_CLOEXEC);
    uint8_t header[HeaderSize];
    bool usable = ulog >= 0 && (!inAHurry || zlog < 0) && readFull(ulog, header, HeaderSize) == HeaderSize &&
                  memcmp(header, SentMarker, HeaderSize) != 0;
    int result = -1;
    if (usable) {
        off_t start = ::lseek(destination, 0, SEEK_CUR);
        bool ok = start >= 0 && bk_fd_pack_raw32_header(destination, 0) &&
                  writeAll(destination, header, HeaderSize);
        ssize_t compressed = 0;
        if (ok && zlog >= 0) {
            compressed = bk_copy_fd(destination, zlog);
            ok = compressed >= 0;
        }
        ssize_t rest = ok ? bk_copy_fd(destination, ulog) : -1;
        ok = ok && rest >= 0;
        if (ok) {
            uint64_t length = HeaderSize + static_cast<uint64_t>(compressed) + static_cast<uint64_t>(rest);
            uint8_t raw[5] = {0xdb};
            BKDetail::storeBigEndian<uint32_t>(raw + 1, static_cast<uint32_t>(length));
            ok = writeAllAt(destination, raw, sizeof raw, start) && ::lseek(destination, 0, SEEK_END) >= 0;
            if (ok && bytesWritten)
                *bytesWritten = static_cast<int32_t>(length + 5);
        }
        if (!ok && bytesWritten)
            *bytesWritten = -1;
        result = ok ? 0 : -1;
    }
    closeIfOpen(ulog);
    closeIfOpen(zlog);
    return result;
}

void bk_mark_file_sent(const char* path)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    writeAll(fd, SentMarker, HeaderSize);
    ::close(fd);
}

bool bk_file_is_unsent(const char* path)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    uint8_t header[HeaderSize];
    bool unsent =
        readFull(fd, header, HeaderSize) != HeaderSize || memcmp(header, SentMarker, HeaderSize) != 0;
    ::close(fd);
    return unsent;
}

void bk_mark_log_sent(const char* cacheDirectory, const char* session)
{
    char path[BKRemoteLogPathSize];
    char ulogPath[BKRemoteLogPathSize];
    if (bk_log_path(path, sizeof path, cacheDirectory, session) == 0 &&
        withExtension(ulogPath, sizeof ulogPath, path, "ulog"))
        bk_mark_file_sent(ulogPath);
}

int bk_console_log(const char* text)
{
    System::SystemLog::log(System::SystemLog::Level::Notice, text);
    return 0;
}

bool bk_am_i_being_debugged()
{
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    ssize_t got = readFull(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    buffer[got] = 0;
    const char* line = strstr(buffer, "TracerPid:");
    if (!line)
        return false;
    line += strlen("TracerPid:");
    while (*line == ' ' || *line == '\t')
        ++line;
    return *line >= '1' && *line <= '9';
}

int bk_stderr_log(const char* text, double date, uint64_t threadNumber)
{
    if (!bk_am_i_being_debugged())
        return 0;
    static const std::string s_processName = Foundation::ProcessInfo::processInfo().processName();
    static const std::string s_pid = std::to_string(::getpid());
    time_t seconds = static_cast<time_t>(date);
    int milliseconds = static_cast<int>((date - static_cast<double>(seconds)) * 1000.0);
    if (milliseconds < 0)
        milliseconds = 0;
    tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    size_t stampLength = strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    stampLength += static_cast<size_t>(
        snprintf(stamp + stampLength, sizeof stamp - stampLength, ":%03d", milliseconds % 1000));
    std::string thread = std::to_string(threadNumber);
    auto piece = [](const void* p, size_t n) { return iovec{const_cast<void*>(p), n}; };
    iovec pieces[10] = {piece(stamp, stampLength),
                        piece(" ", 1),
                        piece(s_processName.data(), s_processName.size()),
                        piece("[", 1),
                        piece(s_pid.data(), s_pid.size()),
                        piece(":", 1),
                        piece(thread.data(), thread.size()),
                        piece("] ", 2),
                        piece(text, strlen(text)),
                        piece("\n", 1)};
    return ::writev(2, pieces, 10) < 0 ? errno : 0;
}
