// What the pages of one frame tree take together: a web view's page and every frame beneath it,
// which is one ad. Each page and frame has bounds of its own (Page.h), but a hostile ad spreads
// itself over many of them and over time, and it shares the application's main thread; so the
// tree as a whole has
//   - one share of main-thread script time over a sliding window: every entry into any of its
//     pages' scripts runs at most what is left of it (ScriptHeap::drawOn) and counts the time it
//     held the main thread less what the thread waited for a processor meanwhile, and the window
//     slides on the same running time (a busy machine slows every page alike, and neither spends
//     an ad's share for it nor spreads it thinner);
//   - one bound on the bytes its pages load, documents and resources together;
//   - one count of its pages whose scripts were stopped on their own account (they ran away or
//     spent their memory budget), wherever in the tree they are;
//   - one bound on the memory its pages hold together (script heaps, documents, layouts and
//     pictures: their bytes, and the pixels of what is shown of them), measured whenever it may
//     have grown (an entry into script ended, something was loaded, a picture decoded, a layout
//     made), and asked before a picture is decoded (mayHold);
//   - one bound on the frames its pages make, wherever in the tree: past it a frame element loads
//     nothing (the frame that asks is told no; nothing is stopped);
//   - one limiter for the lines its pages make the application log, so a tree of many frames
//     writes as few as one page.
// The first of the script share, the bytes, the stopped pages or the memory that the tree spends
// stops it whole: `stop` is told once, with the reason (the frame at its top stops itself and
// everything below for good). Its bounds are set in one place, Limits, each with its reason, and
// a web view's page settings carry them whole (PageLimits::tree). Main thread only.
#pragma once

#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/webkit/ScriptHeap.h"

#include <chrono>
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
        // The share of the main thread's script time the tree's pages take within any
        // `scriptWindow`; an entry into any of their scripts runs at most what is left. Ads share
        // the application's main thread, where a browser gives each site a thread of its own, so
        // the share is much tighter than a browser's (about half of the thread over 30 s): 3 s of
        // every 10 s lets one script run into the time limit (2 s) and still leaves the ad
        // running, while an interval that spins just under the limit is stopped at its second
        // run, so the main loop is held at most about one limit at a time and a picture asked
        // every 2 s comes within about 4 s. Honest creatives take hundredths of it: a rich-media
        // creative's start-up scripts take some tens of milliseconds, its animations a few a
        // second.
        std::chrono::milliseconds scriptTime{3000};
        std::chrono::milliseconds scriptWindow{10000};
        // What the tree's pages may load together, documents and resources: a browser's bound
        // for an ad (4 MB). Creatives are kilobytes, a picture-heavy one some hundreds of them.
        size_t loadBytes = 4u << 20;
        // What the tree's pages may hold together: their script heaps, documents, layouts, the
        // bytes of their pictures and the pixels of what is shown of them (a picture is decoded
        // at the size it is drawn, and only while it is shown: PictureStore). A rich-media
        // creative with its frames holds a few megabytes, a full-screen carousel of phone-sized
        // slides some megabytes more; an ad shares the application's memory, where a hostile one
        // (thousands of frames, a DOM grown without end) would otherwise take hundreds of
        // megabytes. A tree that holds more, or would to show what it shows, is stopped whole and
        // gives back all but its last picture; each of its pages' script heaps is capped at this
        // too (PageMemoryBudget applies to a page alone), so one entry into script overshoots it
        // at most once before the tree is measured.
        size_t memoryBytes = 32u << 20;
        // The frames the tree's pages may make, wherever in the tree: past it a frame element
        // loads nothing (logged once). Browsers refuse past a thousand frames a page, as recursive
        // or runaway frame sets otherwise bring the program down; our frames share the
        // application's main thread and memory (each costs some hundred kilobytes and some
        // milliseconds before any script of its own runs), so the bound is far tighter. Creatives
        // use a few (a video player's, a tracker's, an ad network's), so this is ten times what an
        // honest one makes.
        int frames = 50;
        // How many of the tree's pages may have their scripts stopped on their own account
        // before the tree is stopped whole: a page that keeps framing new runaways (or frames that
        // do) would otherwise cost the main loop one time limit per new frame for as long as it
        // is shown.
        int pagesStopped = 3;
    };
    // What the tree's top tells its budget: how to stop the tree, what its pages hold now, and who
    // the lines its pages log are from.
    struct Tree {
        std::function<void(const std::string& reason)> stop;
        std::function<size_t()> memory;
        std::function<std::string()> name;
    };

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
    // What the tree's pages may still hold, measured now (nothing is spent).
    size_t memoryRoom() const;
    // Whether the tree's pages may hold `bytes` more than they do now (a picture about to be
    // decoded): past the bound the tree is spent, and nothing more may be held.
    bool mayHold(size_t bytes);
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
