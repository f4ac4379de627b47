// The movie player's classes that code looks up by name (the full-screen control of the
// embedded controls, "MPTransportButton"). The player's view registers them when it is first
// made; calling it again does nothing.
#pragma once

namespace MediaPlayer {

void registerClasses();

} // namespace MediaPlayer
