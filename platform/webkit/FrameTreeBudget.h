// What the pages of one frame tree take together: a web view's page and every frame beneath it,
// which is one ad. Each page and frame has bounds of its own (Page.h), but a hostile ad spreads
// itself over many of them and over time, and it shares the application's main thread; so the
// tree as a whole has
//   - one share of main-thread script time over a sliding window: every entry into any of its
//     pages' scripts runs at most what is left of it (ScriptHeap::drawOn) and counts the time it
//     held the main thread, as the time limit of an entry counts it (what the person waits for,
//     who sees the application stand still);
//   - one bound on the bytes its pages load, documents and resources together;
//   - one count of its pages whose scripts were stopped on their own account (they ran away or
//     spent their memory budget), wherever in the tree they are.
// The first of these the tree spends stops it whole: `stop` is told once, with the reason (the
// frame at its top stops itself and everything below for good). Main thread only.
#pragma once

#include "platform/webkit/ScriptHeap.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace WebKit {

class FrameTreeBudget final : public ScriptTimeBudget {
public:
    struct Limits {
        std::chrono::milliseconds scriptTime;
        std::chrono::milliseconds scriptWindow;
        size_t loadBytes;
    };

    // How many of a tree's pages may have their scripts stopped on their own account before the
    // tree is stopped whole: a page that keeps framing new runaways (or frames that do) would
    // otherwise cost the main loop one time limit per new frame for as long as it is shown.
    static constexpr int PagesStoppedBeforeTheTree = 3;

    FrameTreeBudget(Limits limits, std::function<void(const std::string& reason)> stop);

    // ScriptTimeBudget.
    double secondsLeft() override;
    void spend(std::chrono::nanoseconds took, bool cut) override;

    // A page of the tree loaded a document or a resource of `bytes`.
    void loaded(size_t bytes);
    // A page of the tree had its scripts stopped on its own account.
    void pageStopped();
    // The tree has spent something and was stopped.
    bool isSpent() const { return m_spent; }

private:
    using Clock = std::chrono::steady_clock;

    // The script time taken within the window that ends now.
    Clock::duration scriptTimeInWindow(Clock::time_point now);
    void spendAll(const std::string& reason);

    Limits m_limits;
    std::function<void(const std::string&)> m_stop;
    // What the entries took, by when they ended; entries ending close together share a record.
    std::deque<std::pair<Clock::time_point, Clock::duration>> m_taken;
    Clock::duration m_takenInWindow{}; // their sum
    size_t m_loadedBytes = 0;
    int m_pagesStopped = 0;
    bool m_spent = false;
};

} // namespace WebKit
