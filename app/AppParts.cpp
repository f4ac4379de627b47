#include "app/AppParts.h"

#include <mutex>

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<AppParts> s_shared;
bool s_installed = false;

} // namespace

std::shared_ptr<AppParts> AppParts::sharedParts()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<AppParts>();
    return s_shared;
}

void AppParts::setSharedParts(std::shared_ptr<AppParts> parts)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(parts);
    s_installed = true;
}

void AppParts::installDefault(std::shared_ptr<AppParts> parts)
{
    std::lock_guard lock(s_sharedMutex);
    if (s_installed)
        return;
    s_shared = std::move(parts);
    s_installed = true;
}
