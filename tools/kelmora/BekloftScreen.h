// The shell's test screen of the beta SDK's update alert (--screen bekloft): an empty screen
// with the alert of a sample offer over it, as a tester of an ad hoc build sees it after a
// handshake that offers a newer build. Turning the phone to landscape hides the alert's message.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>

namespace BekloftScreen {

// The empty screen, which puts the alert up over itself when it first appears.
std::shared_ptr<UIKit::ViewController> makeRoot();

} // namespace BekloftScreen
