// The audio toolbox's system sounds (AudioServicesPlaySystemSound): nothing is heard here; each
// sound asked for is recorded, in order, for tests and the dump. 4095 is the device's vibration.
#pragma once

#include <cstdint>
#include <vector>

namespace AudioToolbox {

using SystemSoundID = uint32_t;
inline constexpr SystemSoundID SystemSoundID_Vibrate = 4095;

// Any thread.
void AudioServicesPlaySystemSound(SystemSoundID sound);
std::vector<SystemSoundID> playedSystemSounds();
void clearPlayedSystemSounds();

} // namespace AudioToolbox
