#include "platform/foundation/TemporaryFolder.h"

#include "platform/foundation/NoDestructor.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace Foundation {

namespace {

struct MadeFolders {
    std::mutex mutex;
    std::vector<std::string> paths;
    // The process that made them: a forked child inherits the list and the exit handler, and
    // its exit must not take its parent's folders (read before the lock, which a thread of the
    // parent may have held at the fork).
    std::atomic<pid_t> owner = 0;
};

// Never destroyed: the exit handler reads it after the statics are gone.
MadeFolders& madeFolders()
{
    static NoDestructor<MadeFolders> s_folders;
    return *s_folders;
}

void removeMadeFolders()
{
    MadeFolders& made = madeFolders();
    if (made.owner != ::getpid())
        return;
    std::lock_guard lock(made.mutex);
    for (const std::string& path : made.paths) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    made.paths.clear();
}

// What the watcher keeps of the folders it is given: names past it are removed only by the exit.
constexpr size_t WatchedBytes = 64 * 1024;
constexpr size_t WatchedFolders = 1024;

struct Watcher {
    std::mutex mutex;
    pid_t owner = 0; // the process it watches: a forked child starts its own
    int input = -1;  // this process's end; the watcher reads the folders' names from it
};

Watcher& watcher()
{
    static NoDestructor<Watcher> s_watcher;
    return *s_watcher;
}

// The watcher, in the child just forked: reads names ended by a NUL until every copy of the other
// end is closed (its process and the children it forked have all ended), then becomes `rm -rf` of
// them. Only system calls and its own copy of this memory between the fork and the exec.
[[noreturn]] void watch(int from)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(signal, &ignore, nullptr);
    int null = ::open("/dev/null", O_RDWR);
    if (::dup2(from, 0) < 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
        ::_exit(1);
    ::close_range(3, ~0u, 0);
    static char names[WatchedBytes];
    size_t used = 0;
    for (;;) {
        char past[512];
        ssize_t read =
            used < sizeof names ? ::read(0, names + used, sizeof names - used) : ::read(0, past, sizeof past);
        if (read > 0 && used < sizeof names)
            used += size_t(read);
        else if (read == 0 || (read < 0 && errno != EINTR))
            break;
    }
    static const char* arguments[3 + WatchedFolders + 1] = {"rm", "-rf", "--"};
    size_t count = 3;
    for (size_t begin = 0, at = 0; at < used && count < 3 + WatchedFolders; ++at)
        if (names[at] == '\0') {
            arguments[count++] = names + begin;
            begin = at + 1;
        }
    arguments[count] = nullptr;
    if (count > 3)
        ::execv("/bin/rm", const_cast<char* const*>(arguments));
    ::_exit(0);
}

} // namespace

void removeOnceThisProcessHasEnded(const std::string& folder)
{
    Watcher& now = watcher();
    std::lock_guard lock(now.mutex);
    if (now.owner != ::getpid()) {
        // A socket rather than a pipe: a watcher that is gone costs a failed send, not SIGPIPE.
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        pid_t pid = ::fork();
        if (pid == 0)
            watch(ends[0]);
        ::close(ends[0]);
        if (pid < 0) {
            ::close(ends[1]);
            return;
        }
        now.owner = ::getpid();
        now.input = ends[1];
    }
    const char* name = folder.c_str();
    for (size_t left = folder.size() + 1; left > 0;) {
        ssize_t sent = ::send(now.input, name, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        name += sent;
        left -= size_t(sent);
    }
}

void removeTemporaryFolders()
{
    removeMadeFolders();
}

std::optional<std::string> makeTemporaryFolder(std::string_view prefix)
{
    std::error_code ec;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec)
        temporary = "/tmp";
    std::string path = (temporary / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(path.data()))
        return std::nullopt;
    MadeFolders& made = madeFolders();
    std::lock_guard lock(made.mutex);
    if (made.owner != ::getpid()) {
        // The first folder of this process (or of a forked child, whose parent's folders are
        // not its own).
        made.paths.clear();
        if (made.owner == 0)
            std::atexit(removeMadeFolders);
        made.owner = ::getpid();
    }
    made.paths.push_back(path);
    removeOnceThisProcessHasEnded(path);
    return path;
}

} // namespace Foundation
