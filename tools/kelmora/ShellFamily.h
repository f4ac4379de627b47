// The device families as the shell runs them: the tablet's and the phone's own interfaces,
// registered with their screens' classes, and a watch on every message box the application
// puts up, whoever shows it (through the alert's hook point): each is written to standard
// output, "kelmora: alert <title>: <message>" on one line, so that a headless run shows what
// a person would have seen, and handed to a listener (the headless jobs, the catalogue job and
// the tour, count one as a failure). install makes them the families the launch picks; a
// second install replaces the first one's listener.
//
//     ShellFamily::install([job](const std::string& message) { job->fail(message); });
#pragma once

#include <functional>
#include <string>

namespace ShellFamily {

using AlertListener = std::function<void(const std::string& message)>;

void install(AlertListener listener);

// The line install writes for an alert.
std::string alertLine(const std::string& title, const std::string& message);

} // namespace ShellFamily
