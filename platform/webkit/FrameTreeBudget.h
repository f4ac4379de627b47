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
//     spent their memory budget), wherever in the tree they are;
//   - one bound on the memory its pages hold together (script heaps, documents, layouts and
//     pictures), measured whenever it may have grown (an entry into script ended, something was
//     loaded, a picture decoded, a layout made);
//   - one bound on the frames its pages make, wherever in the tree: past it a frame element loads
//     nothing (the frame that asks is told no; nothing is stopped);
//   - one limiter for the lines its pages make the application log, so a tree of many frames
//     writes as few as one page.
// The first of the script share, the bytes, the stopped pages or the memory that the tree spends
// stops it whole: `stop` is told once, with the reason (the frame at its top stops itself and
// everything below for good). Main thread only.
#pragma once

#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/webkit/ScriptHeap.h"

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace WebKit {

class FrameTreeBudget final : public ScriptTimeBudget {
public:
    struct Limits {
        std::chrono::milliseconds scriptTime;
        std::chrono::milliseconds scriptWindow;
        size_t loadBytes;
        size_t memoryBytes = SIZE_MAX;
        int frames = INT_MAX;
    };
    // What the tree's top tells its budget: how to stop the tree, what its pages hold now, and who
    // the lines its pages log are from.
    struct Tree {
        std::function<void(const std::string& reason)> stop;
        std::function<size_t()> memory;
        std::function<std::string()> name;
    };

    // How many of a tree's pages may have their scripts stopped on their own account before the
    // tree is stopped whole: a page that keeps framing new runaways (or frames that do) would
    // otherwise cost the main loop one time limit per new frame for as long as it is shown.
    static constexpr int PagesStoppedBeforeTheTree = 3;

    FrameTreeBudget(Limits limits, Tree tree);
    FrameTreeBudget(Limits limits, std::function<void(const std::string& reason)> stop)
        : FrameTreeBudget(limits, Tree{std::move(stop), {}, {}})
    {
    }

    // ScriptTimeBudget.
    double secondsLeft() override;
    void spend(std::chrono::nanoseconds took, bool cut) override;

    // A page of the tree loaded a document or a resource of `bytes`.
    void loaded(size_t bytes);
    // A page of the tree had its scripts stopped on its own account.
    void pageStopped();
    // What the tree's pages hold may have grown: measured, and past the bound the tree is spent.
    void memoryChanged();
    // A page of the tree asks for a new frame: whether the tree may make it (each yes counts).
    bool mayMakeFrame();
    // Whether the tree may make a frame more (what mayMakeFrame would say, counting nothing), and
    // how many it may make in all.
    bool mayMakeMoreFrames() const { return m_framesMade < m_limits.frames; }
    int frameBound() const { return m_limits.frames; }
    int framesMade() const { return m_framesMade; }
    // The limiter every line the tree's pages make the application log goes through.
    const std::shared_ptr<Foundation::RepeatedLineLimiter>& log() const { return m_log; }
    // The tree has spent something and was stopped.
    bool isSpent() const { return m_spent; }

private:
    using Clock = std::chrono::steady_clock;

    // The script time taken within the window that ends now.
    Clock::duration scriptTimeInWindow(Clock::time_point now);
    void spendAll(const std::string& reason);

    Limits m_limits;
    Tree m_tree;
    std::shared_ptr<Foundation::RepeatedLineLimiter> m_log;
    // What the entries took, by when they ended; entries ending close together share a record.
    std::deque<std::pair<Clock::time_point, Clock::duration>> m_taken;
    Clock::duration m_takenInWindow{}; // their sum
    size_t m_loadedBytes = 0;
    int m_pagesStopped = 0;
    int m_framesMade = 0;
    Clock::time_point m_measuredAt{};
    bool m_spent = false;
};

} // namespace WebKit
