#include "platform/coredata/StoreFault.h"

#include "platform/coredata/SQLiteConnection.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Path.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace CoreData {

namespace {

// SQLite's code of the error or of one beneath it, and the system's error number SQLite met.
struct Cause {
    int sqlite = 0;
    int system = 0;
};

Cause causeOf(const Foundation::ErrorPtr& error)
{
    Cause cause;
    Foundation::ErrorPtr at = error;
    for (int depth = 0; at && depth < 4; ++depth) {
        if (at->domain() == SQLiteErrorDomain && !cause.sqlite)
            cause.sqlite = int(at->code() & 0xff);
        if (at->domain() == Foundation::POSIXErrorDomain && !cause.system)
            cause.system = int(at->code());
        const Foundation::Value* underlying = at->userInfo().find(Foundation::UnderlyingErrorKey);
        at = underlying ? underlying->objectAs<Foundation::Error>() : nullptr;
    }
    return cause;
}

bool isOneOf(int number, std::initializer_list<int> numbers)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Which of the file and its folder refuses writing, as the file system answers now; the system's
// word when both take it (a lock, another process's mount).
std::string refusal(const std::string& path, int system)
{
    if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT)
        return Foundation::format("the file refuses writing (%s)", std::strerror(errno));
    std::string folder = Foundation::deletingLastPathComponent(path);
    if (::access(folder.c_str(), W_OK) != 0)
        return Foundation::format("its folder %s refuses new files (%s)", folder, std::strerror(errno));
    return isOneOf(system, {EROFS, EACCES, EPERM}) ? std::string(std::strerror(system))
                                                   : std::string("the file opens for reading only");
}

// The bytes the device holding the store has left for it; nothing when it cannot be asked.
std::optional<unsigned long long> bytesFree(const std::string& path)
{
    struct statvfs device {};
    if (::statvfs(Foundation::deletingLastPathComponent(path).c_str(), &device) != 0)
        return std::nullopt;
    return static_cast<unsigned long long>(device.f_bavail) * device.f_frsize;
}

// Whether a file of the store has come up to the process's file size limit: SQLite does not
// always keep the system's error number of a failed write to its journal, so a write refused
// there is recognised by where the file stopped.
bool atFileSizeLimit(const std::string& path)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    constexpr rlim_t Slack = 64 * 1024; // more than a write of one journal frame
    for (const char* suffix : {"", "-wal", "-journal"}) {
        struct stat file {};
        if (::stat((path + suffix).c_str(), &file) == 0 && rlim_t(file.st_size) + Slack >= limit.rlim_cur)
            return true;
    }
    return false;
}

std::string room(const std::string& path)
{
    std::optional<unsigned long long> free = bytesFree(path);
    return free ? Foundation::format("%llu KB free", *free / 1024) : std::string(std::strerror(ENOSPC));
}

} // namespace

std::optional<StoreFault> StoreFault::of(const Foundation::ErrorPtr& error, const std::string& path)
{
    Cause cause = causeOf(error);
    if (cause.sqlite == SQLITE_IOERR && cause.system == 0 && atFileSizeLimit(path))
        cause.system = EFBIG;
    // A file that cannot be made or grown on a device with nothing left failed for want of room,
    // whatever SQLite called it (the shared-memory file of the journal is made at the open).
    const bool deviceFull = isOneOf(cause.sqlite, {SQLITE_CANTOPEN, SQLITE_IOERR}) && bytesFree(path) == 0ull;
    const bool noRoom = cause.sqlite == SQLITE_FULL || deviceFull ||
                        (isOneOf(cause.sqlite, {SQLITE_IOERR, SQLITE_CANTOPEN}) && cause.system == ENOSPC) ||
                        (cause.sqlite == SQLITE_IOERR && isOneOf(cause.system, {EDQUOT, EFBIG}));
    if (noRoom) {
        if (cause.system == EFBIG)
            return StoreFault{Kind::NoRoom, path,
                              Foundation::format("it may grow no further: %s (the process's file size limit)",
                                                 std::strerror(EFBIG)),
                              false};
        return StoreFault{Kind::NoRoom, path, room(path), true};
    }
    const bool refused = isOneOf(cause.sqlite, {SQLITE_READONLY, SQLITE_PERM, SQLITE_CANTOPEN}) ||
                         (cause.sqlite == SQLITE_IOERR && isOneOf(cause.system, {EROFS, EACCES, EPERM}));
    if (refused)
        return StoreFault{Kind::CannotWrite, path, refusal(path, cause.system)};
    return std::nullopt;
}

std::string StoreFault::sentence() const
{
    if (deviceFull)
        return "no space left on the device holding the store " + path + " (" + cause + ")";
    return "the store " + path + " cannot be written: " + cause;
}

} // namespace CoreData
