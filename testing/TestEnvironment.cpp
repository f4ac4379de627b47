#include "testing/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>

namespace Testing {

namespace {
std::string& rootStorage()
{
    static std::string root;
    return root;
}
} // namespace

void setTestRoot(const std::string& root)
{
    rootStorage() = root;
}

std::string TestEnvironment::root()
{
    return rootStorage();
}
std::string TestEnvironment::home()
{
    return rootStorage() + "/home";
}

std::string TestEnvironment::makeTempDir(const std::string& name)
{
    std::string dir = rootStorage() + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string TestEnvironment::sourceDir()
{
    if (const char* env = std::getenv("KELMORA_SOURCE_DIR"); env && *env)
        return env;
    return KELMORA_SOURCE_DIR_DEFAULT;
}

} // namespace Testing
