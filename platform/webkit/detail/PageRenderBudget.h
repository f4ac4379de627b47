// What laying out and painting the changes a page's scripts made costs the main loop, counted
// against the page's scripts. The pages share the main loop, so it is one budget for all of
// them: pages that each keep within it alone would together hold the loop for good. Each page
// has one of these and tells it the running time each rendering of its scripts' changes took;
// when all pages' together exceed the limit within the window, the page whose changes took the
// most has its scripts stopped, and what it took leaves the budget. The window is measured in
// the main thread's running time (the steady clock less what the thread waited for a processor),
// so a machine busy with other work neither stretches a page's share nor hides it. Main thread
// only.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace WebKit {

class PageRenderBudget {
public:
    using Duration = std::chrono::steady_clock::duration;

    // `stop` stops the page's scripts, giving the reason.
    PageRenderBudget(Duration window, std::function<void(const std::string& reason)> stop);
    ~PageRenderBudget();
    PageRenderBudget(const PageRenderBudget&) = delete;
    PageRenderBudget& operator=(const PageRenderBudget&) = delete;

    // Rendering the page's scripts' changes took `spent` of the main thread's running time;
    // past `limit` seconds of all pages' together within the window, the costliest page stops.
    void spend(Duration spent, double limit);
    // The page's scripts stopped: what it took no longer counts, and nothing more is taken.
    void leave();

private:
    // What the page took within the window that ends `now` (running time).
    Duration takenUpTo(Duration now);

    Duration m_window;
    std::function<void(const std::string&)> m_stop;
    std::deque<std::pair<Duration, Duration>> m_taken; // when (running time), how long
    bool m_left = false;
};

} // namespace WebKit
