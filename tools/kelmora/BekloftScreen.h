// The shell's test screen of the beta SDK's update alert (--screen bekloft): an empty screen
// with the alert of a sample offer over it, as a tester of an ad hoc build sees it after a
// handshake that offers a newer build. Turning the phone to landscape hides the alert's message.
#pragma once

namespace BekloftScreen {

// Shows the screen at the root of the key window and the alert over it; false without a key
// window.
bool showInKeyWindow();

} // namespace BekloftScreen
