#include "platform/webkit/PageTurn.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ProcessorWait.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace WebKit {

namespace {

// The turn (the main thread's alone). A spent or held turn lasts until the loop has caught up twice
// and turned once more (release), the layouts' marks until the loop has turned once (afterATurn).
struct Turn {
    bool spent = false;
    bool held = false;
    uint64_t holds = 0; // which hold a release is for: a later spend or hold waits anew
    bool takenByLayouts = false;
    // What the pages' work held the loop and the loop has not yet had back, and when that work
    // last ended.
    PageTurn::Duration pagesWork{};
    std::chrono::steady_clock::time_point pagesWorkEnded{};
    PageTurn::Duration layoutTime{};
    bool layoutTimeCounted = false; // layoutTime ends with the turn
    // The work waiting for the turn, by its place in the line: the order it first came in, which it
    // keeps when it finds the turn taken again as its turn to run comes.
    std::map<uint64_t, std::function<void()>> waiting;
    uint64_t places = 0;
    std::shared_ptr<Foundation::Timer> holdTimer; // ends a spent or held turn at HoldAtMost
    std::chrono::steady_clock::time_point holdBegan; // on the main thread's running clock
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

// Lets the work that waited for the turn run, in the order it came. Each piece is queued on the
// main loop rather than run here (a release may come in the last pass of a run until the loop is
// idle, which is to end before any page's work), and one that finds the turn taken again by the
// work ahead of it waits again in its place: a page whose timers are always due cannot keep the
// work another page queued before them waiting.
void wakeWaiting()
{
    auto waiting = std::exchange(turn().waiting, {});
    for (auto& parked : waiting)
        Dispatch::Queue::main().async([place = parked.first, work = std::move(parked.second)]() mutable {
            if (PageTurn::isTaken())
                turn().waiting.emplace(place, std::move(work));
            else
                work();
        });
}

// Ends hold `hold` (unless a later one came): the pages' work that waited goes on.
void release(uint64_t hold)
{
    Turn& now = turn();
    if (hold != now.holds || !now.held)
        return;
    now.held = now.spent = false;
    if (auto timer = std::exchange(now.holdTimer, nullptr))
        timer->invalidate();
    wakeWaiting();
}

// Ends hold `hold` once the loop has caught up twice over in one run of it, then turned once more.
// The release after the second catching up is queued, not made there: that pass ends as idle as it
// was, so a run until the loop is idle ends with it. When the release's turn comes in another run
// of the loop (whoever runs it had it back meanwhile and may have more of its own to do: a shell
// script's next action, its picture), the loop is to catch up again first; not under a manual
// clock, whose runner runs the loop only until it is idle, between the steps it moves the clock by
// (there the pages' work goes on in its next run, as time has passed). Each look is asked for
// with a wake-up, so a loop with nothing to do takes it at once rather than after its next sleep.
void releaseOnceCaughtUp(uint64_t hold)
{
    auto current = [hold] { return hold == turn().holds && turn().held; };
    Foundation::RunLoop::main().performWhenIdle([hold, current] {
        if (!current())
            return;
        Foundation::RunLoop::main().performWhenIdle([hold, current] {
            if (!current())
                return;
            Dispatch::Queue::main().async([hold, runs = Foundation::RunLoop::main().outermostRuns()] {
                if (Foundation::RunLoop::main().outermostRuns() == runs || Foundation::Clock::isManual())
                    release(hold);
                else
                    releaseOnceCaughtUp(hold);
            });
        });
        Foundation::RunLoop::main().wakeUp();
    });
    Foundation::RunLoop::main().wakeUp();
}

// Ends hold `hold` once the main thread has run HoldAtMost since the hold began (its running time:
// what it ran, and what it waited for anything but a processor), looking again `seconds` from now,
// the earliest it can be. Under the manual clock the timer's time is the hold's.
void endHoldAtTheLatest(uint64_t hold, double seconds)
{
    Turn& now = turn();
    if (now.holdTimer)
        now.holdTimer->invalidate();
    now.holdTimer = Foundation::Timer::create(seconds, false, [hold](Foundation::Timer&) {
        const Turn& held = turn();
        if (hold != held.holds || !held.held)
            return;
        double left = std::chrono::duration<double>(PageTurn::HoldAtMost -
                                                    (Foundation::runningNow() - held.holdBegan))
                          .count();
        if (left > 0 && !Foundation::Clock::isManual())
            return endHoldAtTheLatest(hold, left);
        afterATurn([hold] { release(hold); });
    });
    Foundation::RunLoop::main().addTimer(now.holdTimer, Foundation::RunLoopCommonModes);
}

// Holds the pages' work that can wait until the loop has caught up (releaseOnceCaughtUp), or
// HoldAtMost has passed.
void holdUntilCaughtUp()
{
    Turn& now = turn();
    now.held = true;
    uint64_t hold = ++now.holds;
    now.holdBegan = Foundation::runningNow();
    releaseOnceCaughtUp(hold);
    endHoldAtTheLatest(hold, std::chrono::duration<double>(PageTurn::HoldAtMost).count());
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

void PageTurn::addPagesWork(Duration took, Duration stretch, Duration share)
{
    if (!Foundation::Thread::isMainThread())
        return;
    Turn& now = turn();
    // What the loop had of its own since the pages' work last ended (its own work, or a wait for
    // it) pays back as much of what they held it.
    auto ended = std::chrono::steady_clock::now();
    Duration own = std::max(Duration{}, ended - took - now.pagesWorkEnded);
    now.pagesWork = std::max(Duration{}, now.pagesWork - own) + took;
    now.pagesWorkEnded = ended;
    if (now.pagesWork <= stretch)
        return;
    // Past the stretch, the pages have a turn's share after each catching up (so that a page's short
    // runs and another's queued events all go on), and more only as the loop has time of its own.
    now.pagesWork = stretch - std::min(stretch, share);
    holdUntilCaughtUp();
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
    Turn& now = turn();
    now.waiting.emplace(now.places++, std::move(work));
}

PageTurn::Share::Share(Duration share) : m_ends(Foundation::runningNow() + share) {}

bool PageTurn::Share::hasPassed() const
{
    return Foundation::runningNow() >= m_ends;
}

bool PageTurn::Share::isOver() const
{
    return isTaken() || hasPassed();
}

} // namespace WebKit
