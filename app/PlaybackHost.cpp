#include "app/PlaybackHost.h"

#include <mutex>

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<PlaybackHost> s_shared;

} // namespace

std::shared_ptr<PlaybackHost> PlaybackHost::sharedHost()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<PlaybackHost>();
    return s_shared;
}

void PlaybackHost::setSharedHost(std::shared_ptr<PlaybackHost> host)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(host);
}
