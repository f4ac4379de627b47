#include "sdk/bekloft/BKCrashUpload.h"

#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKCrashCapture.h"
#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKMessagePackData.h"
#include "sdk/bekloft/BKMsgPackFD.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/String.h"
#include "platform/foundation/UUID.h"
#include "platform/network/HostTable.h"
#include "platform/system/AsyncSafe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr const char* RequestLine = "POST /quillmark/1.0/sessions.mpack HTTP/1.1";
constexpr size_t HeadSize = 300;
constexpr size_t DigestSize = 50;
constexpr size_t ReplyBufferSize = 512;
constexpr size_t StatusLineLimit = 99;

std::atomic<bool> s_overHTTP{false};

// Written once at take-off, read by the crashing thread without a lock: the socket is taken by
// exchange, and the address and host were stored before it was published.
std::atomic<int> s_socket{-1};
sockaddr_storage s_address;
socklen_t s_addressLength = 0;
char s_host[256];

ssize_t sendAll(int socket, const void* bytes, size_t length)
{
    const auto* at = static_cast<const char*>(bytes);
    size_t left = length;
    while (left > 0) {
        // MSG_NOSIGNAL: the handlers are already reset, so a SIGPIPE would end the process
        // before the file could be marked.
        ssize_t sent = ::send(socket, at, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return -1;
        at += sent;
        left -= size_t(sent);
    }
    return ssize_t(length);
}

// The file from its start to its end, in 512-byte pieces.
bool sendFile(int socket, int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    char piece[512];
    for (;;) {
        ssize_t count = ::read(fd, piece, sizeof piece);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (sendAll(socket, piece, size_t(count)) < 0)
            return false;
    }
}

// The request head; 0 when it does not fit the buffer.
size_t buildHead(char* head, size_t size, const char* digest, off_t length)
{
    size_t used = 0;
    auto append = [&](const char* text) {
        size_t count = async_strlen(text);
        if (used + count + 1 > size) {
            used = size;
            return;
        }
        async_memcpy(head + used, text, count);
        used += count;
    };
    char number[21];
    async_format_int(number, int64_t(length));
    append(RequestLine);
    append("\r\nHost: ");
    append(digest);
    append(".");
    append(s_host);
    append("\r\nContent-Length: ");
    append(number);
    append("\r\n\r\n");
    return used >= size ? 0 : used;
}

bool readDigest(const char* cachePath, char* digest, size_t size)
{
    char path[BKCrashPathSize];
    size_t cacheLength = async_strlen(cachePath);
    size_t nameLength = async_strlen(BKTokenDigestFileName);
    if (cacheLength + 1 + nameLength + 1 > sizeof path)
        return false;
    async_memcpy(path, cachePath, cacheLength);
    path[cacheLength] = '/';
    async_memcpy(path + cacheLength + 1, BKTokenDigestFileName, nameLength + 1);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t length = bk_fd_read_raw(fd, digest, size);
    ::close(fd);
    return length > 0;
}

void forgetSocket()
{
    int socket = s_socket.exchange(-1);
    if (socket >= 0)
        ::close(socket);
}

} // namespace

void bk_set_crash_upload_over_http(bool enabled)
{
    s_overHTTP.store(enabled);
}

bool bk_crash_upload_over_http()
{
    return s_overHTTP.load();
}

void bk_prepare_crash_upload(const std::optional<std::string>& applicationToken)
{
    Dispatch::Queue::global(Dispatch::Priority::Default).async([applicationToken] {
        bk_prepare_crash_upload_now(applicationToken);
    });
}

void bk_prepare_crash_upload_now(const std::optional<std::string>& applicationToken)
{
    std::string host = bk_sdk_host();
    if (applicationToken) {
        std::string digest = BKCrypto::sha1(applicationToken);
        if (auto packed = BKMessagePack::pack(Foundation::Value(digest)))
            packed->data().writeToFile(
                Foundation::appendingPathComponent(bk_cache_directory(), BKTokenDigestFileName), true);
        host = digest + "." + host;
    }
    if (!s_overHTTP.load())
        return;
    forgetSocket();
    for (const sockaddr_storage& address : CFNetwork::HostTable::resolve(host, 80)) {
        // Descriptor 0 is a socket like any other.
        int socket = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            continue;
        timeval sendTimeout{5, 0};
        timeval receiveTimeout{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
        s_address = address;
        s_addressLength = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        async_strlcpy(s_host, bk_sdk_host().c_str(), sizeof s_host);
        s_socket.store(socket);
        return;
    }
}

bool bk_crash_upload_ready()
{
    return s_socket.load() >= 0;
}

int bk_send_crash_file(int fd, const char* cachePath)
{
    int socket = s_socket.exchange(-1);
    if (socket < 0)
        return -1;
    char digest[DigestSize];
    bool accepted = false;
    int connected = -1;
    if (readDigest(cachePath, digest, sizeof digest)) {
        do
            connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&s_address), s_addressLength);
        while (connected < 0 && errno == EINTR);
    }
    if (connected == 0) {
        off_t length = ::lseek(fd, 0, SEEK_END);
        char head[HeadSize];
        size_t headLength = length >= 0 ? buildHead(head, sizeof head, digest, length) : 0;
        if (headLength > 0 && sendAll(socket, head, headLength) >= 0 && sendFile(socket, fd)) {
            bk_reply_scanner scanner{};
            char reply[ReplyBufferSize] = {};
            while (!scanner.done) {
                ssize_t count = ::read(socket, reply, sizeof reply - 1);
                if (count < 0 && errno == EINTR)
                    continue;
                // A closed peer ends the reading; so does a failure (the receive time-out).
                if (count <= 0)
                    break;
                reply[count] = 0;
                bk_scan_reply(&scanner, reply, size_t(count));
            }
            accepted = scanner.accepted;
        }
    }
    ::close(socket);
    return accepted ? 0 : -1;
}

void bk_scan_reply(bk_reply_scanner* scanner, const char* piece, size_t length)
{
    if (!scanner->status_seen) {
        scanner->status_seen = true;
        size_t lineLength = 0;
        while (lineLength < length && lineLength < StatusLineLimit && piece[lineLength] != '\r' &&
               piece[lineLength] != '\n' && piece[lineLength] != 0)
            ++lineLength;
        auto equals = [&](const char* text) {
            return async_strlen(text) == lineLength && async_strncmp(piece, text, lineLength) == 0;
        };
        scanner->accepted = equals("HTTP/1.1 200 OK") || equals("HTTP/1.0 200 OK");
    }
    size_t at = 0;
    if (!scanner->header_end_seen) {
        for (; at + 2 < length; ++at)
            if (piece[at] == '\r' && piece[at + 1] == '\n' && piece[at + 2] == '\r') {
                scanner->header_end_seen = true;
                at += 1;
                break;
            }
        if (!scanner->header_end_seen)
            return;
    }
    for (; at + 1 < length; ++at)
        if (piece[at] == '\r' && piece[at + 1] == '\n') {
            scanner->done = true;
            return;
        }
}

void bk_archive_crash_file()
{
    auto& files = Foundation::FileManager::defaultManager();
    std::string crashFile = Foundation::appendingPathComponent(bk_cache_directory(), BKCrashFileName);
    if (!files.fileExistsAtPath(crashFile))
        return;
    std::string folder = Foundation::appendingPathComponent(bk_cache_directory(), BKOldCrashesFolderName);
    files.createDirectoryAtPath(folder, true);
    std::string name = Foundation::UUID::create().UUIDString() + ".crash.mpack";
    files.moveItemAtPath(crashFile, Foundation::appendingPathComponent(folder, name));
}

void bk_send_old_crash_reports(const std::function<void(const std::string& path)>& sendOldCrashReport)
{
    bk_archive_crash_file();
    auto& files = Foundation::FileManager::defaultManager();
    std::string folder = Foundation::appendingPathComponent(bk_cache_directory(), BKOldCrashesFolderName);
    auto names = files.contentsOfDirectoryAtPath(folder);
    if (!names)
        return;
    for (const std::string& name : *names) {
        if (!Foundation::hasSuffix(name, "crash.mpack"))
            continue;
        std::string path = Foundation::appendingPathComponent(folder, name);
        if (bk_file_is_unsent(path.c_str())) {
            if (sendOldCrashReport)
                sendOldCrashReport(path);
        } else {
            files.removeItemAtPath(path);
        }
    }
}
