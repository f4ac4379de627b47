#include "platform/foundation/Sandbox.h"

#include "platform/foundation/NoDestructor.h"
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Foundation {

namespace {

std::mutex s_homeMutex;
// Never destroyed: threads still at work while the process exits read it.
NoDestructor<std::string> s_home;
bool s_created = false;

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
    if (s_home->empty()) {
        if (const char* env = std::getenv("KELMORA_HOME"); env && *env)
            *s_home = env;
        else if (const char* h = std::getenv("HOME"); h && *h)
            *s_home = std::string(h) + "/.kelmora";
        else
            *s_home = "/tmp/kelmora";
    }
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
