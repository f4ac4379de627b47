#include "platform/media/MediaPlayerClasses.h"

#include "platform/media/detail/TransportButton.h"
#include "platform/runtime/Class.h"

#include <mutex>

namespace MediaPlayer {

void registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { Runtime::registerClass<TransportButton>(); });
}

} // namespace MediaPlayer
