#include "ShellTermination.h"

#include "ShellApplicationDelegate.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace ShellTermination {

namespace {

// The steady clock's count when the termination under way ends at the latest; 0 before.
std::atomic<std::chrono::steady_clock::rep> s_waitEnds{0};
// The steady clock's count when it ended; 0 before.
std::atomic<std::chrono::steady_clock::rep> s_ended{0};

std::optional<std::chrono::steady_clock::time_point> timeOf(std::chrono::steady_clock::rep count)
{
    if (count == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(count));
}

} // namespace

void terminate(ShellApplicationDelegate& delegate, bool serverSilent)
{
    Foundation::checkMainThread();
    auto application = UIKit::Application::sharedApplication();
    // The bound counts from the termination: what its observers do at once (some wait a little
    // for their own queues) comes out of it too.
    const auto ends =
        std::chrono::steady_clock::now() + (serverSilent ? std::chrono::seconds(0) : TerminationLimit);
    s_waitEnds = ends.time_since_epoch().count();
    if (!application->hasTerminated())
        application->terminate();
    bool ended = Foundation::RunLoop::main().runUntil(
        [&] { return application->backgroundTaskCount() == 0; },
        std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   ends - std::chrono::steady_clock::now())));
    delegate.endApplication();
    if (!ended && serverSilent) {
        std::fprintf(stderr,
                     "kelmora: %zu background task(s) of the application still ran at its termination; "
                     "ending without them, as the server says nothing\n",
                     application->backgroundTaskCount());
        std::fflush(stderr);
    } else if (!ended) {
        std::fprintf(stderr,
                     "kelmora: %zu background task(s) of the application had not ended %lld s after its "
                     "termination; ending without them\n",
                     application->backgroundTaskCount(), static_cast<long long>(TerminationLimit.count()));
        std::fflush(stderr);
    }
    s_ended = std::chrono::steady_clock::now().time_since_epoch().count();
}

std::optional<std::chrono::steady_clock::time_point> waitEnds()
{
    return timeOf(s_waitEnds.load());
}

std::optional<std::chrono::steady_clock::time_point> endedAt()
{
    return timeOf(s_ended.load());
}

} // namespace ShellTermination
