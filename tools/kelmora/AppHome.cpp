#include "AppHome.h"

#include "platform/foundation/Sandbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

using Foundation::Sandbox;

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

// Why the folder (called `name` in messages) cannot hold the application's files, or nothing
// when it can: it is a folder, and a file can be made and written in it.
std::optional<std::string> unusable(const std::string& folder, const std::string& name)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return "cannot reach " + name + " (" + reason(errno) + ")";
    if (!S_ISDIR(info.st_mode))
        return name + (S_ISREG(info.st_mode) ? " is a file, not a folder" : " is not a folder");
    std::string probe = folder + "/.kelmora-probe-" + std::to_string(::getpid());
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot write in " + name + " (" + reason(errno) + ")";
    bool written = ::write(fd, "k", 1) == 1;
    int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written)
        return "cannot write in " + name + " (" + reason(error) + ")";
    return std::nullopt;
}

// The process a lock file names, or 0.
long holderOf(int fd)
{
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    long pid = 0;
    if (got > 0)
        std::from_chars(text, text + got, pid);
    return pid > 0 ? pid : 0;
}

} // namespace

std::unique_ptr<AppHome> AppHome::open(const std::string& given, std::string* error)
{
    std::string home = std::filesystem::absolute(given).lexically_normal().string();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    auto refuse = [&](const std::string& cause) -> std::unique_ptr<AppHome> {
        if (error)
            *error = "the app home " + home + " cannot be used: " + cause;
        return nullptr;
    };

    struct stat info {};
    if (::stat(home.c_str(), &info) != 0) {
        std::error_code made;
        std::filesystem::create_directories(home, made);
        if (made)
            return refuse("cannot make it (" + made.message() + ")");
    }
    if (auto cause = unusable(home, "it"))
        return refuse(*cause);

    std::string lockPath = home + "/" + LockFileName;
    int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (lock < 0)
        return refuse("cannot write its lock file " + std::string(LockFileName) + " (" + reason(errno) + ")");
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        int why = errno;
        long holder = why == EWOULDBLOCK ? holderOf(lock) : 0;
        ::close(lock);
        if (why != EWOULDBLOCK)
            return refuse("cannot lock it (" + reason(why) + ")");
        if (error)
            *error = "the app home " + home + " is in use by another kelmora" +
                     (holder ? " (process " + std::to_string(holder) + ")" : std::string()) +
                     ": end that one first, or choose another home with --home DIR";
        return nullptr;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(lock, 0) != 0 || ::pwrite(lock, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        int why = errno;
        ::close(lock);
        return refuse("cannot write its lock file " + std::string(LockFileName) + " (" + reason(why) + ")");
    }
    auto opened = std::make_unique<AppHome>(Key{}, home, lock);

    Sandbox::setHomeDirectory(home);
    std::string tmp = Sandbox::temporaryDirectory();
    tmp.pop_back();
    for (const std::string& folder : {Sandbox::documentsDirectory(), Sandbox::libraryDirectory(),
                                      Sandbox::cachesDirectory(), Sandbox::preferencesDirectory(), tmp})
        if (auto cause = unusable(folder, folder.substr(home.size() + 1)))
            return refuse(*cause);
    return opened;
}

AppHome::~AppHome()
{
    if (m_lock >= 0)
        ::close(m_lock);
}
