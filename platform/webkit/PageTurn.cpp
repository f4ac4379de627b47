#include "platform/webkit/PageTurn.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

#include <deque>
#include <memory>
#include <utility>

namespace WebKit {

namespace {

// The turn (the main thread's alone). A spent or held turn lasts until the loop has caught up and
// turned once more (release), the layouts' marks until the loop has turned once (afterATurn).
struct Turn {
    bool spent = false;
    bool held = false;
    uint64_t holds = 0; // which hold a release is for: a later spend or hold waits anew
    bool takenByLayouts = false;
    PageTurn::Duration scriptTime{}; // the pages' entries since the loop last caught up
    bool scriptTimeCounted = false;  // scriptTime ends when it catches up
    PageTurn::Duration layoutTime{};
    bool layoutTimeCounted = false; // layoutTime ends with the turn
    std::deque<std::function<void()>> waiting;
    std::shared_ptr<Foundation::Timer> holdTimer; // ends a spent or held turn at HoldAtMost
};

Turn& turn()
{
    static Foundation::NoDestructor<Turn> s_turn;
    return *s_turn;
}

// A turn runs its due timers, then the blocks queued before its blocks began. The block queued
// now runs in this turn or the next; the one it queues, in the turn after: by then every timer
// and source that fell due meanwhile has had its turn.
void afterATurn(std::function<void()> work)
{
    Dispatch::Queue::main().async(
        [work = std::move(work)]() mutable { Dispatch::Queue::main().async(std::move(work)); });
}

// Runs the work that waited for the turn, in the order it came, while the turn stays free.
void wakeWaiting()
{
    auto& waiting = turn().waiting;
    while (!waiting.empty() && !PageTurn::isTaken()) {
        auto work = std::move(waiting.front());
        waiting.pop_front();
        work();
    }
}

// Holds the pages' work that can wait until the loop has caught up and turned once more.
void holdUntilCaughtUp()
{
    Turn& now = turn();
    now.held = true;
    auto release = [hold = ++now.holds] {
        Turn& then = turn();
        if (hold != then.holds || !then.held)
            return;
        then.held = then.spent = false;
        if (auto timer = std::exchange(then.holdTimer, nullptr))
            timer->invalidate();
        wakeWaiting();
    };
    Foundation::RunLoop::main().performWhenIdle([release] { afterATurn(release); });
    if (now.holdTimer)
        now.holdTimer->invalidate();
    now.holdTimer = Foundation::Timer::create(std::chrono::duration<double>(PageTurn::HoldAtMost).count(),
                                              false, [release](Foundation::Timer&) { afterATurn(release); });
    Foundation::RunLoop::main().addTimer(now.holdTimer, Foundation::RunLoopCommonModes);
}

} // namespace

bool PageTurn::isSpent()
{
    return Foundation::Thread::isMainThread() && turn().spent;
}

void PageTurn::spend()
{
    if (!Foundation::Thread::isMainThread() || turn().spent)
        return;
    turn().spent = true;
    holdUntilCaughtUp();
}

void PageTurn::hold()
{
    if (Foundation::Thread::isMainThread())
        holdUntilCaughtUp();
}

void PageTurn::addLayoutTime(Duration spent, Duration share)
{
    if (!Foundation::Thread::isMainThread())
        return;
    Turn& now = turn();
    now.layoutTime += spent;
    if (!now.layoutTimeCounted) {
        now.layoutTimeCounted = true;
        afterATurn([] {
            turn().layoutTime = {};
            turn().layoutTimeCounted = false;
        });
    }
    if (now.layoutTime > share && !now.takenByLayouts) {
        now.takenByLayouts = true;
        afterATurn([] {
            turn().takenByLayouts = false;
            wakeWaiting();
        });
    }
}

void PageTurn::addScriptTime(Duration took, Duration stretch)
{
    if (!Foundation::Thread::isMainThread())
        return;
    Turn& now = turn();
    now.scriptTime += took;
    if (!now.scriptTimeCounted) {
        now.scriptTimeCounted = true;
        Foundation::RunLoop::main().performWhenIdle([] {
            turn().scriptTime = {};
            turn().scriptTimeCounted = false;
        });
    }
    if (now.scriptTime > stretch) {
        now.scriptTime = {};
        holdUntilCaughtUp();
    }
}

PageTurn::Duration PageTurn::layoutTime()
{
    return Foundation::Thread::isMainThread() ? turn().layoutTime : Duration{};
}

bool PageTurn::isTaken()
{
    if (!Foundation::Thread::isMainThread())
        return false;
    const Turn& now = turn();
    return now.spent || now.held || now.takenByLayouts;
}

void PageTurn::whenFree(std::function<void()> work)
{
    if (!isTaken())
        return work();
    turn().waiting.push_back(std::move(work));
}

} // namespace WebKit
