#include "platform/foundation/TemporaryFolder.h"

#include "platform/foundation/NoDestructor.h"

#include <unistd.h>

#include <atomic>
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

} // namespace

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
    return path;
}

} // namespace Foundation
