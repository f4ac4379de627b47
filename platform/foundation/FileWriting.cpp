#include "platform/foundation/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Foundation {

bool writeAll(int fd, const void* bytes, size_t length)
{
    const auto* next = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t written = ::write(fd, next, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        length -= size_t(written);
    }
    return true;
}

namespace {

bool replaceWhole(const std::string& path, const void* bytes, size_t length, mode_t permissions,
                  const std::function<void(const std::string&)>& beforeRename, bool flush)
{
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string temporary =
        folder + "/." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes, length) && (!flush || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeRename)
        beforeRename(temporary);
    ok = ok && ::chmod(temporary.c_str(), permissions) == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (!flush)
        return true;
    // Make the rename itself durable.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

} // namespace

bool replaceFile(const std::string& path, const void* bytes, size_t length, mode_t permissions,
                 const std::function<void(const std::string&)>& beforeRename)
{
    return replaceWhole(path, bytes, length, permissions, beforeRename, true);
}

bool replaceCacheFile(const std::string& path, const void* bytes, size_t length, mode_t permissions)
{
    return replaceWhole(path, bytes, length, permissions, {}, false);
}

} // namespace Foundation
