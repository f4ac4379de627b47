// The main loop's turn as the pages share it. Pages run on the application's main loop among its
// timers, input and drawing, so what one page takes, every other page and the application wait
// for. A turn is
//   - spent once a script ran into a limit (its time limit, its memory cap, its pages' share of
//     script time), or a page's layout ran as long as it may: that stretch held the loop as long
//     as a runaway does. Until the turn is free again an entry into any page's script gets no more
//     than a turn's share (ScriptHeap::shareTurns);
//   - held once the pages' scripts held the loop longer than a stretch together (without a limit
//     stopping them) since it last caught up: one interval that spins just under the time limit,
//     or many short runs of several pages;
//   - taken once the pages' layouts in it took more than a turn's share.
// While the turn is not free, the pages' work that can wait (their timers, parsers, queued events)
// waits in whenFree(). A spent or held turn is free again once the main loop has caught up with
// what fell due meanwhile (a pass of it found nothing to do: its timers, input and drawing were
// served) and has had a whole turn more, HoldAtMost after it began at the latest; so the stalls of
// several pages never add up in one stretch of the loop's work, and whoever runs the loop until it
// is idle (the shell's script, a test) has it back between any two of them. A turn taken by
// layouts is free with the next turn. Main thread only: elsewhere no turn is ever taken.
#pragma once

#include <chrono>
#include <functional>

namespace WebKit {

class PageTurn {
public:
    using Duration = std::chrono::steady_clock::duration;

    // A spent or held turn ends this long after it began at the latest, for a loop that never
    // catches up (one that always has input or drawing to do).
    static constexpr std::chrono::seconds HoldAtMost{1};

    static bool isSpent();
    // A script ran into a limit, or a layout ran as long as it may.
    static void spend();
    // The loop is to catch up before the pages' work that can wait goes on.
    static void hold();
    // A script entry of a page held the loop `took`; once the pages' entries held it longer than
    // `stretch` together since it last caught up (a pass of it found nothing to do), the turn is
    // held.
    static void addScriptTime(Duration took, Duration stretch);
    // The pages' layouts in this turn took `spent` more; once they took more than `share`, the
    // turn is taken.
    static void addLayoutTime(Duration spent, Duration share);
    // What the pages' layouts took in this turn so far.
    static Duration layoutTime();
    // Spent, held or taken: what can wait waits.
    static bool isTaken();
    // Runs `work` now if the turn is free, else once it is (in the order such work came), parked
    // meanwhile without keeping the loop busy.
    static void whenFree(std::function<void()> work);
};

} // namespace WebKit
