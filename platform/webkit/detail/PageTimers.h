// A page's timers (setTimeout, setInterval) on the main run loop: kept in order of their due
// time, with one run-loop timer for the page at the earliest, so a page's timers cost the loop
// one timer however many there are. A turn of the loop runs the timers that were due when it
// began, earliest first (ties in the order they were made), until the page's script time per
// turn is spent, or the pages' turn is not free (PageTurn::isTaken); the rest wait for the
// next turn, after whatever else is due (for a turn not free: until it is free again,
// PageTurn::whenFree). A page has a
// bound on its live timers: beyond it a new one is not made and the console says so (once a
// second at most). A timer whose run hit the script time limit is cancelled. An interval that
// falls behind skips the runs it missed. Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Foundation {
class Timer;
}

namespace WebKit {

class PageTimers {
public:
    struct Client {
        // Runs the timer's script; answers whether the run hit the script time limit.
        std::function<bool(int id)> run;
        // A timer the page no longer has (cancelled because its run hit the limit): the script
        // side forgets its function.
        std::function<void(int id)> forget;
        std::function<void(std::string_view level, std::string_view text)> console;
    };

    PageTimers(size_t maximumLive, std::chrono::milliseconds timePerTurn, Client client);
    ~PageTimers();
    PageTimers(const PageTimers&) = delete;
    PageTimers& operator=(const PageTimers&) = delete;

    // False when the page already has its maximum of live timers (nothing is made).
    bool start(int id, double seconds, bool repeats);
    void cancel(int id);
    // Every timer goes; none runs after this.
    void cancelAll();
    size_t liveCount() const { return m_timers.size(); }

private:
    struct Entry {
        double due; // on the clock's monotonic line
        double interval;
        bool repeats;
    };

    void arm();
    void runDue();
    void refused();

    size_t m_maximumLive;
    std::chrono::milliseconds m_timePerTurn;
    Client m_client;
    std::unordered_map<int, Entry> m_timers;
    std::set<std::pair<double, int>> m_queue; // (due, id): ids grow, so ties run in order made
    std::shared_ptr<Foundation::Timer> m_wake;
    double m_wakeDue = 0;
    bool m_inTurn = false;
    bool m_waitingForTurn = false; // held back by a spent turn until it is free
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    uint64_t m_generation = 0; // bumped by cancelAll: a turn in progress stops
    bool m_reportedRefusal = false;
};

} // namespace WebKit
