#include "platform/services/SystemSound.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>

namespace AudioToolbox {

namespace {

struct Played {
    std::mutex mutex;
    std::vector<SystemSoundID> sounds;
};

Played& played()
{
    static Foundation::NoDestructor<Played> s_played;
    return *s_played;
}

} // namespace

void AudioServicesPlaySystemSound(SystemSoundID sound)
{
    std::lock_guard lock(played().mutex);
    played().sounds.push_back(sound);
}

std::vector<SystemSoundID> playedSystemSounds()
{
    std::lock_guard lock(played().mutex);
    return played().sounds;
}

void clearPlayedSystemSounds()
{
    std::lock_guard lock(played().mutex);
    played().sounds.clear();
}

} // namespace AudioToolbox
