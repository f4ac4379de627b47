#include "platform/foundation/Sandbox.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TemporaryFolder.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace Foundation {

namespace {

std::mutex s_homeMutex;
// Never destroyed: threads still at work while the process exits read it.
NoDestructor<std::string> s_home;
bool s_created = false;
// The home of a process that named none (a tool, a benchmark): a program that is not the
// application has no business in the user's home or app home, so it gets a temporary folder of
// its own, removed when it exits. The home is "home" inside it, so the device's folders beside
// the home go with it.
std::string madeHome()
{
    if (std::optional<std::string> folder = makeTemporaryFolder("kelmora-home"))
        return *folder + "/home";
    // Without a folder of its own the process gets a home below a file, where nothing can be
    // made (not even by root): every write fails, as in a home that cannot be written, and
    // nothing lands anywhere else.
    return "/dev/null/kelmora-home";
}

void createStandardFolders(const std::string& home)
{
    std::error_code ec;
    for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
        std::filesystem::create_directories(std::filesystem::path(home) / sub, ec);
}

} // namespace

void Sandbox::setHomeDirectory(const std::string& path)
{
    std::lock_guard lock(s_homeMutex);
    *s_home = std::filesystem::absolute(path).lexically_normal().string();
    while (s_home->size() > 1 && s_home->back() == '/')
        s_home->pop_back();
    createStandardFolders(*s_home);
    s_created = true;
}

std::string Sandbox::homeDirectory()
{
    std::lock_guard lock(s_homeMutex);
    if (s_home->empty())
        *s_home = madeHome();
    if (!s_created) {
        createStandardFolders(*s_home);
        s_created = true;
    }
    return *s_home;
}

std::string Sandbox::documentsDirectory()
{
    return homeDirectory() + "/Documents";
}
std::string Sandbox::libraryDirectory()
{
    return homeDirectory() + "/Library";
}
std::string Sandbox::cachesDirectory()
{
    return homeDirectory() + "/Library/Caches";
}
std::string Sandbox::preferencesDirectory()
{
    return homeDirectory() + "/Library/Preferences";
}
std::string Sandbox::applicationSupportDirectory()
{
    return homeDirectory() + "/Library/Application Support";
}
std::string Sandbox::temporaryDirectory()
{
    return homeDirectory() + "/tmp/";
}

std::string Sandbox::deviceDirectory(std::string_view name)
{
    auto home = std::filesystem::path(homeDirectory());
    return (home.parent_path() / (".kelmora-" + std::string(name))).string();
}

} // namespace Foundation
