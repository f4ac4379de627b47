#include "app/PlaybackHost.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<PlaybackHost>& playbackHost()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<PlaybackHost>> s_slot(
        [] { return std::make_shared<PlaybackHost>(); });
    return *s_slot;
}

} // namespace

std::shared_ptr<PlaybackHost> PlaybackHost::sharedHost()
{
    return playbackHost().get();
}

void PlaybackHost::setSharedHost(std::shared_ptr<PlaybackHost> host)
{
    playbackHost().install(std::move(host));
}
