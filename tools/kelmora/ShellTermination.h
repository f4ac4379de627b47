// How the shell ends the application: it terminates it (the SDKs hear that it will terminate,
// and some start a last upload then, inside a background task), then runs the main loop until
// every background task begun has ended, at most TerminationLimit from the termination, so that
// what is sent at the end leaves before the process does; last, the application's delegate
// hears of the termination and closes its store (ShellApplicationDelegate holds it back until
// then, as the application's own work may run in those turns). Background time
// never runs out by itself here: this bound stands in for the platform's. Every end of a run
// goes through it (--for, a script, the window, the jobs, the tour, SIGINT and SIGTERM). Main
// thread.
//
//     ShellTermination::terminate(*shellDelegate);
#pragma once

#include <chrono>
#include <optional>

class ShellApplicationDelegate;

namespace ShellTermination {

// The longest the termination and the background tasks after it take.
inline constexpr std::chrono::seconds TerminationLimit{3};

// Terminates the application (unless it was already) and waits for its background tasks as
// said, then tells `delegate`, the application's, of the termination; one line on the
// standard error counts the tasks still running at the bound. With `serverSilent` (the run
// failed on a server found to say nothing, where nothing the tasks send can leave) it waits
// for none of them.
void terminate(ShellApplicationDelegate& delegate, bool serverSilent = false);
// Once terminate() has begun: the time it ends at the latest (steady clock); nothing before.
// Any thread: the signal watcher lets a termination under way run to its end.
std::optional<std::chrono::steady_clock::time_point> waitEnds();
// Once terminate() has returned, when (steady clock); nothing before. Any thread.
std::optional<std::chrono::steady_clock::time_point> endedAt();

} // namespace ShellTermination
