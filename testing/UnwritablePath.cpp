#include "testing/UnwritablePath.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace Testing {

namespace {

// Sets or clears the immutable flag; 0 or the error number.
int setImmutable(const std::string& path, bool immutable)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int flags = 0;
    int result = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    if (result == 0) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        result = ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

UnwritablePath::UnwritablePath(std::string path) : m_path(std::move(path))
{
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0) {
        m_why = m_path + ": " + std::strerror(errno);
        return;
    }
    m_mode = info.st_mode & 07777;
    if (::geteuid() == 0) {
        if (int error = setImmutable(m_path, true)) {
            m_why = "cannot make " + m_path + " immutable: " + std::strerror(error);
            return;
        }
        m_immutable = true;
    } else if (::chmod(m_path.c_str(), m_mode & ~0222) != 0) {
        m_why = "cannot take the write bits of " + m_path + ": " + std::strerror(errno);
        return;
    }
    m_locked = true;
}

UnwritablePath::~UnwritablePath()
{
    if (!m_locked)
        return;
    if (m_immutable)
        setImmutable(m_path, false);
    else
        ::chmod(m_path.c_str(), m_mode);
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_current = limit.rlim_cur;
    m_maximum = limit.rlim_max;
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit {};
    limit.rlim_cur = m_current;
    limit.rlim_max = m_maximum;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

} // namespace Testing
