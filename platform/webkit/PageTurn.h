// The main loop's turn as the pages share it. Pages run on the application's main loop among its
// timers, input and drawing, so what one page takes, every other page and the application wait
// for. A turn is
//   - spent once a script ran into a limit (its time limit, its memory cap, its pages' share of
//     script time), or a page's layout ran as long as it may: that stretch held the loop as long
//     as a runaway does. Until the turn is free again an entry into any page's script gets no more
//     than a turn's share (ScriptHeap::shareTurns);
//   - held once the pages' work (their scripts' entries, and laying out their documents outside
//     script) held the loop longer than a stretch together, less what the loop had of its own in
//     between (its own work, or a wait for some), without a limit stopping it: one interval that
//     spins just under the time limit, many short runs of several pages, or documents grown so
//     large that laying them out again after each run takes the loop. Past the stretch the pages
//     have a turn's share more after each catching up, until the loop has had as long back;
//   - taken once the pages' layouts in it took more than a turn's share.
// While the turn is not free, the pages' work that can wait (their timers, parsers, queued events)
// waits in whenFree(), and is let go in the order it came. A spent or held turn is free again once
// the main loop has caught up with what fell due meanwhile twice over in one run of it (a pass found
// nothing to do, and a later pass, begun after that one, found nothing to do either), then has had
// one turn more in that same run; HoldAtMost of the loop's running time after it began at the
// latest. The first pass to find nothing to do may be the last of a run with a deadline, after
// which whoever runs the loop goes on running it until it is idle; the second is one such a run
// sees and ends with; and whoever runs the loop again after it had it back (a shell script's next
// action, a test's next step) may have more work of its own that fell due, so the loop catches up
// again in that run first. So after any stall of the pages the application's own work that fell due meanwhile (input, drawing, a
// script's next actions, a picture) has its turn before any page's work again, and the stalls of
// several pages never follow one another without it. A turn taken by layouts is free with the next
// turn. Main thread only: elsewhere no turn is ever taken.
#pragma once

#include <chrono>
#include <functional>

namespace WebKit {

class PageTurn {
public:
    using Duration = std::chrono::steady_clock::duration;

    // A spent or held turn ends this long after it began at the latest, for a loop that never
    // catches up (one that always has input or drawing to do). Counted in the main thread's
    // running time (ProcessorWait.h), so that a loop slowed only by waiting for a processor on a
    // busy machine still catches up first.
    static constexpr std::chrono::seconds HoldAtMost{1};

    static bool isSpent();
    // A script ran into a limit, or a layout ran as long as it may.
    static void spend();
    // Work of a page (a script entry, a layout outside script) held the loop `took`, just now;
    // once the pages' work held it longer than `stretch` together, less the time the loop had of
    // its own between their pieces, the turn is held, and from then on the pages have `share`
    // more (and what the loop has of its own meanwhile) after it has caught up.
    static void addPagesWork(Duration took, Duration stretch, Duration share);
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

    // What a page's work that comes in pieces (its due timers, its animation frames' callbacks, its
    // media events) may run in one go: pieces until the turn is taken or the page's share of a turn
    // (its script time per turn, counted on the main thread's running clock from when the share
    // is made) has passed. What is left waits for the page's next go.
    //
    //     PageTurn::Share share(limits.scriptTimePerTurn);
    //     for (size_t ran = 0; ran < due.size(); ++ran) {
    //         if (ran > 0 && share.isOver()) // the first always runs, so that the work moves on
    //             break;
    //         ...
    //     }
    class Share {
    public:
        explicit Share(Duration share);
        // The turn is taken, or the share has passed.
        bool isOver() const;
        // The share has passed (whether the turn is taken or not).
        bool hasPassed() const;

    private:
        std::chrono::steady_clock::time_point m_ends; // on the running clock
    };
};

} // namespace WebKit
