// The device families as the shell runs them: the tablet's and the phone's own interfaces
// (registered with their screens' classes), which also print each message box the application
// shows to standard output ("kelmora: alert <title>: <message>") and hand it to a listener (the
// headless jobs, the catalogue job and the tour, count one as a failure). install makes them
// the families the launch picks.
//
//     ShellFamily::install([job](const std::string& message) { job->fail(message); });
#pragma once

#include <functional>
#include <string>

namespace ShellFamily {

using AlertListener = std::function<void(const std::string& message)>;

void install(AlertListener listener);

} // namespace ShellFamily
