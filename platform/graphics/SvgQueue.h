// The threads SVG documents are read and drawn on, off the main thread, and the fair queue they
// take their work from. Work comes in lines (one line holds one page's pictures): the lines take
// turns by the time their work has taken so far, each line's work in the order it came
// and on a few of the threads at once at most, so a page of slow documents has no more of the
// threads than a page of icons has, and closing a line drops what of it still waits (a stopped
// page's pictures are never read or drawn).
//
// librsvg cannot be stopped halfway, so each piece of work is watched while it runs: one that has
// run TimeLimit of its processor time, or WaitLimit in all, is given up (its caller told so at
// once) and its thread left to finish it unseen, while a new thread takes its place (it keeps its
// priority: one left to the processors' idle time would never end on a busy machine, and what
// runs unseen would only grow); and while some work runs long, a thread more takes the work that
// waits (up to MaximumThreads), so a slow document holds up no other. A line whose work still
// runs unseen MaximumRunaways times has the rest of its work refused until one ends; past
// MaximumRunawaysInAll threads left running in the process, no new thread takes the place of one
// given up, so the work waits for one to end rather than the threads growing without end.
//
//     auto line = CoreGraphics::SvgQueue::Line::create();
//     auto made = std::make_shared<Made>();
//     CoreGraphics::SvgQueue::post(line, [made] { made->pixels = draw(); },
//                                  [made](const std::string& refusal) { ... }); // on the main thread
//
// A caller that cannot go on without the work (a canvas drawing an SVG picture, whose script reads
// its pixels back at once) runs it with runNow instead: it is taken before any work that waits, and
// the caller waits for it on its own thread within the same limits, never longer than WaitLimit.
//
// post and the lines' close may be called from any thread; what is done is told on the main queue.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace CoreGraphics {

class SvgQueue {
public:
    // Reading a document, or drawing it once, may take this much processor time (an honest
    // icon takes a few milliseconds; a large JPEG decodes in some tenths of a second), and this
    // long in all once it has begun (on a machine so busy that the thread has a quarter of a
    // processor or less, a document this costly is refused all the same).
    static constexpr std::chrono::milliseconds TimeLimit{250};
    static constexpr std::chrono::milliseconds WaitLimit{1000};
    // Threads that take work, besides those left to finish work that ran past its time. Work is
    // short: two threads keep up with a page of icons (librsvg's threads contend with each other:
    // two read 1.4 times as much as one, four no more than two), and one more is started whenever
    // work waits while every thread is on a piece that has run for a while.
    static constexpr int Threads = 2;
    static constexpr int MaximumThreads = 4;
    // A line's work takes this many of the threads at once at most, so that another line's always
    // finds one (and what reading a page's documents holds at once is bounded too).
    static constexpr int ThreadsOfALine = MaximumThreads - 1;
    static constexpr std::chrono::milliseconds LongWork{20};
    // Work that ran past its time and still runs, unseen: of one line, and of the process.
    static constexpr int MaximumRunaways = 2;
    static constexpr int MaximumRunawaysInAll = 32;

    class Line {
    public:
        static std::shared_ptr<Line> create();
        ~Line();
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

        // Drops the work that waits; of work under way nothing is told.
        void close();
        bool isClosed() const;

        struct Key {
            explicit Key() = default;
        };
        Line(Key, unsigned long long id) : m_id(id) {}
        unsigned long long id() const { return m_id; }

    private:
        unsigned long long m_id;
        std::atomic<bool> m_closed{false};
    };

    // Runs `work` on one of the threads when its line's turn comes; `done` is called on the main
    // queue once it ran (with an empty refusal), or was refused or given up (the refusal says why,
    // in a short sentence: `work` may still be running then, and what it makes is never read), unless
    // the line was closed first. Nothing happens for a closed line.
    static void post(const std::shared_ptr<Line>& line, std::function<void()> work,
                     std::function<void(const std::string& refusal)> done);
    // Runs `work` on one of the threads before any work that waits, counted in `line`'s turns, and
    // waits for it, WaitLimit at most: the refusal, empty when it ran. When the wait ends first,
    // `work` that has not begun never runs, and what work under way makes is never read (it must
    // write only into what it holds itself). A closed line runs nothing.
    static std::string runNow(const std::shared_ptr<Line>& line, std::function<void()> work);
};

} // namespace CoreGraphics
